#pragma once

#include <QProcess>
#include <QStringList>

#include <unistd.h>

// The user "nobody", in whose name the tests run a child when they run as root; an ordinary
// user runs it as themself.
namespace OrdinaryUser {

inline constexpr uid_t rootUserId = 0;
inline constexpr uid_t nobodyId = 65534;

inline bool testsRunAsRoot() {
    return ::geteuid() == rootUserId;
}

inline uid_t userId() {
    return testsRunAsRoot() ? nobodyId : ::geteuid();
}

inline gid_t groupId() {
    return testsRunAsRoot() ? nobodyId : ::getegid();
}

// Runs the program as the ordinary user and returns what it printed; "(failed)" when it did not
// end by itself with exit code 0.
inline QByteArray
run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (testsRunAsRoot())
        child.start("setpriv",
                    QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} +
                        arguments);
    else
        child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return "(failed)";
    return child.readAllStandardOutput();
}

} // namespace OrdinaryUser
