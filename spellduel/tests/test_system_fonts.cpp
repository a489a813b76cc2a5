#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include <windows.h>

Q_DECLARE_METATYPE(LOGFONTW)

// The fonts the system gives the programs' windows, as on a Japanese Windows: its own faces
// (Tahoma for Latin text, Marlett for the symbols of the caption buttons), the Japanese faces
// under their Windows names, and a sans-serif face for dialogs, captions, menus and boxes.
class TestSystemFonts : public QObject {
    Q_OBJECT

private slots:
    void facesAreThere_data();
    void facesAreThere();
    void interfaceFontsAreGothic_data();
    void interfaceFontsAreGothic();
    void qtFontsAreGothic_data();
    void qtFontsAreGothic();
};

namespace {

// The face and the text metrics the system gives for a font.
struct Given {
    QString face;
    TEXTMETRICW metrics{};
};

Given given(LOGFONTW font) {
    const HDC context = GetDC(nullptr);
    const HFONT handle = CreateFontIndirectW(&font);
    const HGDIOBJ previous = SelectObject(context, handle);
    Given result;
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(context, LF_FACESIZE, face);
    result.face = QString::fromWCharArray(face);
    GetTextMetricsW(context, &result.metrics);
    SelectObject(context, previous);
    DeleteObject(handle);
    ReleaseDC(nullptr, context);
    return result;
}

LOGFONTW named(const QString &face, BYTE charset) {
    LOGFONTW font{};
    font.lfHeight = -12;
    font.lfCharSet = charset;
    face.toWCharArray(font.lfFaceName);
    return font;
}

NONCLIENTMETRICSW nonClientMetrics() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

} // namespace

void TestSystemFonts::facesAreThere_data() {
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("charset");
    QTest::newRow("Tahoma") << u"Tahoma"_qs << int(ANSI_CHARSET);
    QTest::newRow("Marlett") << u"Marlett"_qs << int(SYMBOL_CHARSET);
    for (const QString &face : {u"MS UI Gothic"_qs, u"MS Gothic"_qs, u"MS PGothic"_qs})
        QTest::newRow(qPrintable(face)) << face << int(SHIFTJIS_CHARSET);
}

void TestSystemFonts::facesAreThere() {
    QFETCH(QString, face);
    QFETCH(int, charset);
    const Given font = given(named(face, BYTE(charset)));
    QCOMPARE(font.face, face);
    QCOMPARE(int(font.metrics.tmCharSet), charset);
}

// Gothic, proportional, with the Japanese characters: no serif face, no fixed-pitch one.
void TestSystemFonts::interfaceFontsAreGothic_data() {
    QTest::addColumn<LOGFONTW>("font");
    QTest::newRow("MS Shell Dlg") << named(u"MS Shell Dlg"_qs, DEFAULT_CHARSET);
    QTest::newRow("MS Shell Dlg 2") << named(u"MS Shell Dlg 2"_qs, DEFAULT_CHARSET);
    const NONCLIENTMETRICSW metrics = nonClientMetrics();
    QTest::newRow("caption") << metrics.lfCaptionFont;
    QTest::newRow("menu") << metrics.lfMenuFont;
    QTest::newRow("status and tooltips") << metrics.lfStatusFont;
    QTest::newRow("message boxes") << metrics.lfMessageFont;
}

void TestSystemFonts::interfaceFontsAreGothic() {
    QFETCH(LOGFONTW, font);
    const Given given = ::given(font);
    QCOMPARE(given.metrics.tmPitchAndFamily & 0xf0, FF_SWISS);
    QCOMPARE(given.metrics.tmCharSet, BYTE(SHIFTJIS_CHARSET));
}

// The faces Qt takes from the system for its widgets, as Qt resolves them, are Gothic too.
void TestSystemFonts::qtFontsAreGothic_data() {
    QTest::addColumn<QString>("widgetClass");
    for (const char *widgetClass :
         {"", "QMenu", "QTipLabel", "QMessageBox", "QMdiSubWindowTitleBar"})
        QTest::newRow(*widgetClass ? widgetClass : "default") << QString::fromLatin1(widgetClass);
}

void TestSystemFonts::qtFontsAreGothic() {
    QFETCH(QString, widgetClass);
    const QFont font = widgetClass.isEmpty()
                           ? QApplication::font()
                           : QApplication::font(widgetClass.toLatin1().constData());
    const QString family = QFontInfo(font).family();
    const Given given = ::given(named(family, DEFAULT_CHARSET));
    QVERIFY2((given.metrics.tmPitchAndFamily & 0xf0) == FF_SWISS, qPrintable(family));
}

QTEST_MAIN(TestSystemFonts)
#include "test_system_fonts.moc"
