/*
 * Runs one table of save paths through DefaultExtension::appliedTo() twice: first the chosen path
 * against the expected one, then the expected path against itself. The second pass shows that the
 * rule settles after one use, so "memo" becomes "memo.txt" and never "memo.txt.txt". The rule
 * works on the text of the path alone, so none of these files has to exist and Windows paths are
 * tried on any system.
 */
#include "DefaultExtension.h"

#include <QTest>

// ".txt" goes on a chosen save path only when no "." appears anywhere in it.
class TestDefaultExtension : public QObject {
    Q_OBJECT

private slots:
    void appliedTo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::newRow("plain name") << "/home/user/memo"
                                    << "/home/user/memo.txt";
        QTest::newRow("html") << "/home/user/memo.htm"
                              << "/home/user/memo.htm";
        QTest::newRow("text") << "/home/user/memo.txt"
                              << "/home/user/memo.txt";
        // The dot belongs to the folder, yet it counts: the name "memo" is saved without an
        // extension.
        QTest::newRow("dot in a folder") << "/home/user/my.docs/memo"
                                         << "/home/user/my.docs/memo";
        QTest::newRow("hidden folder") << "/home/user/.notes/memo"
                                       << "/home/user/.notes/memo";
        QTest::newRow("trailing dot") << "/home/user/memo."
                                      << "/home/user/memo.";
        QTest::newRow("Japanese name") << "/home/user/メモ"
                                       << "/home/user/メモ.txt";
        // The full-width stop is a character of its own, not ".", so the path holds no dot and
        // gains ".txt" behind it.
        QTest::newRow("full-width stop is no dot") << "/home/user/メモ．"
                                                   << "/home/user/メモ．.txt";
        // Windows paths: a drive letter and backslashes, or the forward slashes Qt's dialogs give.
        QTest::newRow("Windows plain name") << "C:\\Users\\user\\memo"
                                            << "C:\\Users\\user\\memo.txt";
        QTest::newRow("Windows dot in a folder") << "C:\\my.docs\\memo"
                                                 << "C:\\my.docs\\memo";
        QTest::newRow("Windows drive root") << "C:\\memo"
                                            << "C:\\memo.txt";
        QTest::newRow("Windows forward slashes") << "C:/my.docs/memo"
                                                 << "C:/my.docs/memo";
        // The dot in the server's name counts like one in a folder; the next row, the same share
        // without it, gets the extension.
        QTest::newRow("share on a dotted server") << "\\\\files.local\\share\\memo"
                                                  << "\\\\files.local\\share\\memo";
        QTest::newRow("share") << "\\\\files\\share\\memo"
                               << "\\\\files\\share\\memo.txt";
    }
    void appliedTo() {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QCOMPARE(DefaultExtension::appliedTo(chosen), saved);
    }
    // A path the rule gave back, offered again and accepted, is saved as it is.
    void appliedOnce_data() { appliedTo_data(); }
    void appliedOnce() {
        QFETCH(QString, saved);
        // The expected column serves as input here; the chosen one is left unread.
        QCOMPARE(DefaultExtension::appliedTo(saved), saved);
    }
};

// No application object is made, as the rule needs neither events nor a display.
QTEST_APPLESS_MAIN(TestDefaultExtension)
#include "test_default_extension.moc"
