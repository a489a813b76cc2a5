// The window's face where it is installed, as on a Japanese Windows: the program uses it as it
// is, with no stand-in. Here fontconfig gives the installed proportional gothic face its name.
#include "ApplicationSetup.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

class TestWindowFace : public QObject {
    Q_OBJECT
private slots:
    void installedFaceIsUsedAsItIs();
};

void TestWindowFace::installedFaceIsUsedAsItIs() {
    const QString face = QStringLiteral("ＭＳ Ｐゴシック");
    QVERIFY(QFontDatabase::families().contains(face));
    ApplicationSetup::prepare(*qApp);
    QCOMPARE(QFont::substitutes(face), QStringList());
    QCOMPARE(QFontInfo(QFont(face)).family(), face);
}

int main(int argc, char *argv[]) {
    QTemporaryDir fontconfig;
    QFile configuration(fontconfig.filePath(QStringLiteral("fonts.conf")));
    const QString text = QStringLiteral(R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>
  <cachedir>%1</cachedir>
  <match target="scan">
    <test name="family"><string>IPAPGothic</string></test>
    <edit name="family" mode="assign_replace"><string>ＭＳ Ｐゴシック</string></edit>
  </match>
</fontconfig>
)");
    if (!configuration.open(QIODevice::WriteOnly) ||
        configuration.write(text.arg(fontconfig.path()).toUtf8()) < 0)
        return 1;
    configuration.close();
    qputenv("FONTCONFIG_FILE", configuration.fileName().toLocal8Bit());
    QApplication application(argc, argv);
    TestWindowFace test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_window_face.moc"
