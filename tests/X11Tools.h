#pragma once

#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// What the xcb tests of both programs ask of the X tools other clients use (xprop, xwininfo):
// a window as the window manager has made it, not as Qt believes it is.

// Runs a tool to its end (five seconds at the most) and gives what it printed.
inline QString runTool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Whether a window manager runs on the display: the root window names its check window.
inline bool windowManagerRuns() {
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

// The frame the window manager has put around a shown window, as other clients see it: the
// window's place on the screen widened by the frame extents the window manager published.
inline std::optional<QRect> frameFromWindowManager(const QWidget &window) {
    const QString id = QString::number(window.winId());
    const QStringList extents =
        runTool("xprop", {"-id", id, "_NET_FRAME_EXTENTS"}).section('=', 1).split(',');
    const QString info = runTool("xwininfo", {"-id", id});
    const auto field = [&](const char *name) {
        const QRegularExpression line(QLatin1String(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    if (extents.size() != 4 || !info.contains(QLatin1String("IsViewable")))
        return std::nullopt;
    const QMargins frame(extents[0].toInt(), extents[2].toInt(), extents[1].toInt(),
                         extents[3].toInt());
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"))
        .marginsAdded(frame);
}
