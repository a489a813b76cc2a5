/*
 * Opens the question, notice and error boxes over a real window and checks what they show and
 * return. Since a box holds up its caller until it is answered, each test first queues its steps
 * in a ModalAnswerer, then calls MessageBoxes, and afterwards reads the recorded SeenModal. What
 * can be measured only on the open box, such as the label's layout or the caption held by the
 * window system, is gathered by an inspect() callback into local variables of the test. The file
 * has its own main(), because the desktop name must be in the environment before the tests start.
 */
#include "MessageBoxes.h"
#include "ModalAnswerer.h"
#include "WindowTest.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTextLayout>

// The three kinds of box: captions, icons, buttons in their fixed order, keys and placement.
class TestMessageBoxes : public WindowTest {
    Q_OBJECT

private slots:
    void questionShowsItsButtonsLeftToRight_data();
    void questionShowsItsButtonsLeftToRight();
    void questionAnswers_data();
    void questionAnswers();
    void noticeAndErrorBoxes_data();
    void noticeAndErrorBoxes();
    void longTextWrapsWithinHalfTheScreen();
    void longWordsWrapWithinTheBox_data();
    void longWordsWrapWithinTheBox();
};

using Answer = MessageBoxes::Answer;
using Buttons = MessageBoxes::Buttons;
// The data tables store their cells in QVariant, so types of the program's own used in addColumn()
// and QFETCH have to be declared as metatypes first.
Q_DECLARE_METATYPE(MessageBoxes::Answer)
Q_DECLARE_METATYPE(MessageBoxes::Buttons)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {
// These captions serve both as the expected button texts and as the argument that tells click()
// which button to press, so they must match the boxes' captions to the character, with the "&" of
// the access key.
const QString yes = QStringLiteral("はい(&Y)");
const QString no = QStringLiteral("いいえ(&N)");
const QString cancel = QStringLiteral("キャンセル");

QPoint screenCentre() {
    // Taken from the whole screen and not from the area left free by panels, so the boxes are
    // expected in the middle of the full geometry.
    return QGuiApplication::primaryScreen()->geometry().center();
}
} // namespace

void TestMessageBoxes::questionShowsItsButtonsLeftToRight_data() {
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QStringList>("captions");
    // The order of the list matters: captions are compared from left to right as the box lays them
    // out.
    QTest::newRow("yes no cancel") << Buttons::YesNoCancel << QStringList{yes, no, cancel};
    QTest::newRow("yes no") << Buttons::YesNo << QStringList{yes, no};
}

void TestMessageBoxes::questionShowsItsButtonsLeftToRight() {
    QFETCH(Buttons, buttons);
    QFETCH(QStringList, captions);
    EditorFixture editor;
    ModalAnswerer answerer;
    // Filled by the callback while the box is open and compared only after question() has
    // returned. The variable is captured by reference, so it has to live in the test itself.
    QString platformCaption;
    answerer
        .inspect([&platformCaption](QWidget *box) {
            // On X11 the caption the window manager shows is a property of the window.
            if (QGuiApplication::platformName() != QLatin1String("xcb"))
                return;
            // The property is asked for from outside, as a window manager would read it. If xprop
            // does not answer within five seconds or is not installed, the string stays without
            // the expected text and the comparison after the box fails.
            QProcess xprop;
            xprop.start(QStringLiteral("xprop"),
                        {"-id", QString::number(box->winId()), "_NET_WM_NAME"});
            xprop.waitForFinished(5000);
            platformCaption = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
        })
        .click(yes);
    MessageBoxes::question(&editor.window(), QStringLiteral("変更されています。保存しますか？"),
                           buttons);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        QCOMPARE(platformCaption, QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"確認\""));
    QCOMPARE(answerer.seen().size(), 1);
    const SeenModal &box = answerer.seen().constFirst();
    QCOMPARE(box.caption, QStringLiteral("確認"));
    QCOMPARE(box.text, QStringLiteral("変更されています。保存しますか？"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, captions);
    QCOMPARE(box.defaultButton, yes);
    QCOMPARE(box.focusedButton, yes);
    // One pixel of difference is allowed because QRect::center() rounds down. On a screen 1920
    // wide the centre is 959, while a box 300 wide placed at 809 reaches to 1108 and has its
    // centre at 958.
    QVERIFY2(qAbs(box.frame.center().x() - screenCentre().x()) <= 1, "centred across");
    QVERIFY2(qAbs(box.frame.center().y() - screenCentre().y()) <= 1, "centred down");
}

void TestMessageBoxes::questionAnswers_data() {
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QString>("how");
    QTest::addColumn<Answer>("answer");
    // The table runs the same six ways of answering over both button sets, twelve rows in all, and
    // the click on Cancel follows by itself because only one of the sets has that button.
    for (auto [buttons, name] : {std::pair{Buttons::YesNoCancel, "three buttons"},
                                 std::pair{Buttons::YesNo, "two buttons"}}) {
        // Esc and the close button must give the mildest answer the box offers: Cancel where that
        // button exists, otherwise No.
        const Answer dismissed = buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
        QTest::addRow("%s, yes clicked", name) << buttons << yes << Answer::Yes;
        QTest::addRow("%s, no clicked", name) << buttons << no << Answer::No;
        QTest::addRow("%s, Enter", name) << buttons << "Enter" << Answer::Yes;
        QTest::addRow("%s, Esc", name) << buttons << "Esc" << dismissed;
        QTest::addRow("%s, closed", name) << buttons << "close" << dismissed;
        // Alt+N comes from the "(&N)" in the caption of the No button.
        QTest::addRow("%s, access key N", name) << buttons << "Alt+N" << Answer::No;
    }
    QTest::newRow("cancel clicked") << Buttons::YesNoCancel << cancel << Answer::Cancel;
}

void TestMessageBoxes::questionAnswers() {
    QFETCH(Buttons, buttons);
    QFETCH(QString, how);
    QFETCH(Answer, answer);
    EditorFixture editor;
    ModalAnswerer answerer;
    // "how" is either one of four words, each turned into a key press or a closed window, or else
    // a button caption that goes to click() as it is. The access key first waits for the box to be
    // the active window, because Qt hands shortcuts only to the active one and an earlier Alt+N
    // would be lost.
    if (how == QLatin1String("Enter"))
        answerer.press(Qt::Key_Return);
    else if (how == QLatin1String("Esc"))
        answerer.press(Qt::Key_Escape);
    else if (how == QLatin1String("close"))
        answerer.closeWindow();
    else if (how == QLatin1String("Alt+N"))
        answerer.inspect([](QWidget *box) { QVERIFY(QTest::qWaitForWindowActive(box)); })
            .press(Qt::Key_N, Qt::AltModifier);
    else
        answerer.click(how);
    QCOMPARE(MessageBoxes::question(&editor.window(), QStringLiteral("質問"), buttons), answer);
    // A step left in the queue would mean that the box went away before the intended answer was
    // given.
    QCOMPARE(answerer.pendingAnswers(), 0);
}

void TestMessageBoxes::noticeAndErrorBoxes_data() {
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("notice") << false << QStringLiteral("お知らせ") << QStringLiteral("お知らせ")
                            << QMessageBox::NoIcon;
    // The error box adds a full stop to the text it is given, so the row names the text and what
    // is shown separately; the notice shows its text unchanged.
    QTest::newRow("error") << true << QStringLiteral("ファイル /tmp/x は開けません")
                           << QStringLiteral("ファイル /tmp/x は開けません.")
                           << QMessageBox::Critical;
}

void TestMessageBoxes::noticeAndErrorBoxes() {
    QFETCH(bool, isError);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QMessageBox::Icon, icon);
    // A box with the single button OK has to go away by each of the four ways. Every way gets a
    // new window and a new answerer, so the first recorded modal is the one opened in that pass.
    for (const QString &how : {QStringLiteral("OK"), QStringLiteral("Enter"), QStringLiteral("Esc"),
                               QStringLiteral("close")}) {
        EditorFixture editor;
        ModalAnswerer answerer;
        if (how == QLatin1String("OK"))
            answerer.click(how);
        else if (how == QLatin1String("Enter"))
            answerer.press(Qt::Key_Return);
        else if (how == QLatin1String("Esc"))
            answerer.press(Qt::Key_Escape);
        else
            answerer.closeWindow();
        if (isError)
            MessageBoxes::error(&editor.window(), text);
        else
            MessageBoxes::notice(&editor.window(), text);
        // Together these two checks say that exactly the planned answer was used and that no
        // second box came up.
        QCOMPARE(answerer.pendingAnswers(), 0);
        QCOMPARE(answerer.unexpectedModals(), 0);
        const SeenModal &box = answerer.seen().constFirst();
        QCOMPARE(box.caption, QStringLiteral("ミルフェア"));
        QCOMPARE(box.text, shown);
        QCOMPARE(box.icon, icon);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY2(qAbs(box.frame.center().x() - screenCentre().x()) <= 1, "centred");
    }
}

void TestMessageBoxes::longTextWrapsWithinHalfTheScreen() {
    EditorFixture editor;
    ModalAnswerer answerer;
    answerer.click(QStringLiteral("OK"));
    // Two hundred hiragana letters without a space. Lines of such text may break between letters,
    // so the label can wrap them with no help from spaces.
    MessageBoxes::notice(&editor.window(), QString(200, QChar(0x3042)));
    const SeenModal &box = answerer.seen().constFirst();
    const int halfScreen = QGuiApplication::primaryScreen()->geometry().width() / 2;
    // The lower bound matters as well: a width of 0 would satisfy the upper one without saying
    // anything about the label.
    QVERIFY2(box.labelWidth > 0 && box.labelWidth <= halfScreen,
             qPrintable(QString::number(box.labelWidth)));
    QVERIFY(box.frame.width() < QGuiApplication::primaryScreen()->geometry().width());
}

void TestMessageBoxes::longWordsWrapWithinTheBox_data() {
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepsItsLines"); // the text wraps at its word boundaries only
    const QString longPath = QStringLiteral("/tmp/") + QString(757, u'a') +
                             QStringLiteral("/file.txt"); // 772 characters
    // The path is one word to the line breaker and wider than the box, so it is expected to be
    // split in the middle and the shown text then holds added line breaks.
    QTest::newRow("long path") << true
                               << QStringLiteral("ファイル ") + longPath +
                                      QStringLiteral(" は開けません")
                               << false;
    // Also far wider than the box, but the hiragana letters give enough places to wrap, so no line
    // break may be added to the text.
    QTest::newRow("long path of Japanese folders")
        << true
        << QStringLiteral("ファイル /") + QString(300, QChar(0x3042)) +
               QStringLiteral(" を作成できません")
        << true;
    // Eight words of 90 letters, each followed by a space: the spaces alone do not help, because a
    // single word is already too wide.
    QTest::newRow("long words and spaces")
        << false << (QString(90, u'x') + u' ').repeated(8) << false;
    QTest::newRow("short path") << true << QStringLiteral("ファイル /tmp/x.txt は開けません")
                                << true;
}

// A word wider than the box can show (a path has no spaces) breaks where it reaches the box's
// width, so that the whole text shows within a box that fits on the screen.
void TestMessageBoxes::longWordsWrapWithinTheBox() {
    QFETCH(bool, isError);
    QFETCH(QString, text);
    QFETCH(bool, keepsItsLines);
    EditorFixture editor;
    ModalAnswerer answerer;
    QStringList lines;
    answerer
        .inspect([&lines](QWidget *box) {
            // "qt_msgbox_label" is the object name that QMessageBox gives to the label holding its
            // text.
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            QVERIFY(box->rect().contains(label->geometry()));
            // The height the text needs at the label's present width must not exceed the height it
            // has, or the last lines would be hidden.
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), "lines cut off");
            // None of the texts in the table contains a line break, so each "\n" found here was
            // added by the box, and the pieces between them are what the label still wraps itself.
            lines = label->text().split(u'\n');
            // The label's lines as it wraps them, at word boundaries: none may run past its edge.
            for (const QString &paragraph : std::as_const(lines)) {
                // Lays the piece out again with the label's font and width. QTextOption wraps at
                // word boundaries by default, so a word that is too wide is not broken but sticks
                // out, and its natural width then exceeds the line width. createLine() returns an
                // invalid line once the text is used up, which ends the loop.
                QTextLayout layout(paragraph, label->font());
                layout.setTextOption(QTextOption(Qt::AlignLeft));
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid();
                     line = layout.createLine()) {
                    line.setLineWidth(label->contentsRect().width());
                    QVERIFY2(line.naturalTextWidth() <= label->contentsRect().width(),
                             qPrintable(paragraph.mid(line.textStart(), line.textLength())));
                }
                layout.endLayout();
            }
        })
        .click(QStringLiteral("OK"));
    if (isError)
        MessageBoxes::error(&editor.window(), text);
    else
        MessageBoxes::notice(&editor.window(), text);
    const SeenModal &box = answerer.seen().constFirst();
    const QString shown = isError ? text + u'.' : text;
    // The pieces are joined with nothing between them, so the breaks must have been inserted
    // without swallowing a space or any other character.
    QCOMPARE(lines.join(QString()), shown);
    // For these rows the text must come through without any inserted break, which the joined
    // comparison above could not tell.
    if (keepsItsLines)
        QCOMPARE(box.text, shown);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen.contains(box.frame),
             qPrintable(QStringLiteral("%1 wide").arg(box.frame.width())));
    QVERIFY(box.labelWidth <= screen.width() / 2);
}

int main(int argc, char **argv) {
    // This desktop puts Cancel first by default; the boxes must keep their own order anyway.
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // Started only after the variable is set, since Qt chooses its desktop theme, and with it the
    // button order, when the application object is created.
    return runWindowTest<TestMessageBoxes>(argc, argv);
}
#include "test_message_boxes.moc"
