#include "ErrorMessage.h"

#include <QTest>

// The error box ends its message with a full stop unless the message ends in one already or in
// a character that sorts before it.
class TestErrorMessage : public QObject {
    Q_OBJECT

private slots:
    void fullStopRule_data();
    void fullStopRule();
};

void TestErrorMessage::fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Japanese") << QStringLiteral("ストリームへの書き込みエラー")
                              << QStringLiteral("ストリームへの書き込みエラー.");
    QTest::newRow("after the stop in byte order") << "a/"
                                                  << "a/.";
    QTest::newRow("the stop itself") << "end."
                                     << "end.";
    QTest::newRow("before the stop") << "wow!"
                                     << "wow!";
    QTest::newRow("empty") << ""
                           << "";
}

void TestErrorMessage::fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorMessage::withFullStop(message), shown);
}

QTEST_APPLESS_MAIN(TestErrorMessage)
#include "test_error_message.moc"
