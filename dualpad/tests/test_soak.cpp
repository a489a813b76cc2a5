// Drives the real editor window at random, thousands of steps, and checks after every step what
// must always hold: no box or dialog left open, each pane's text, path and modified flag as a
// model of the commands says, the clipboard as the commands left it, and every file on disk
// exactly the bytes the model gives. The model encodes and decodes through iconv itself, not
// through the editor's own converter. DUALPAD_SOAK_SEED and DUALPAD_SOAK_STEPS replay a run;
// a failure names its seed and step.
#include "EditorFixture.h"
#include "EditorTextFile.h"
#include "ModalAnswerer.h"
#include "TestFiles.h"
#include "Unit2.h"
#include "WindowTest.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <iconv.h>
#include <random>
#include <unistd.h>

namespace {

constexpr unsigned defaultSeed = 1;
constexpr int defaultSteps = 2000;
constexpr int maximumModelLength = 2000;

int fromEnvironment(const char *name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

const QString unsavedQuestion = QStringLiteral("変更されています。保存しますか？");
const QString answerEveryNotice =
    QStringLiteral("保存するかいいえをすべて押してからもう１度選んでください。");
const QString leftQuestion = QStringLiteral("左は変更されています。保存しますか？");
const QString rightQuestion = QStringLiteral("右は変更されています。保存しますか？");
const QString shortcutNote = QStringLiteral(
    "「編集」にある切り取り・コピーなどのショートカットキーは左右で異なります。ご注意下さい。"
    "右では右クリックをおすすめします。");
const QStringList technicalQuestions{QStringLiteral("右・左から左・右へコピー・移動"),
                                     QStringLiteral("両方に貼り付け"),
                                     QStringLiteral("左と右を連結して保存")};
const QStringList technicalAnswers{
    QStringLiteral("コピー・移動と貼り付けを同時に行います。貼り付ける方のカーソルの位置に注意"
                   "して下さい。右クリックをおすすめします。"),
    QStringLiteral("両方に貼り付けを行います。コピーか切り取りをした上で選んで下さい。貼り付ける"
                   "位置にご注意下さい。"),
    QStringLiteral("左と右を連結して１つのファイルとして保存します。左の最後の行に改行を入れない"
                   "と左の最後の列と右の最初の列が１行になってしまいますのでご注意下さい。")};

QString cannotOpen(const QString &path) {
    return QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません.");
}

QString cannotCreate(const QString &path) {
    return QStringLiteral("ファイル ") + path + QStringLiteral(" を作成できません.");
}

// Code page 932 as glibc's iconv has it, one character at a time.
class Oracle {
public:
    Oracle()
        : toBytes(iconv_open("WINDOWS-31J", "UTF-16LE"))
        , fromBytes(iconv_open("UTF-16LE", "WINDOWS-31J")) {}
    ~Oracle() {
        iconv_close(toBytes);
        iconv_close(fromBytes);
    }
    Oracle(const Oracle &) = delete;
    Oracle &operator=(const Oracle &) = delete;

    // "?" where the code page has no such character.
    QByteArray encode(const QString &character) {
        auto known = encoded.constFind(character);
        if (known != encoded.constEnd())
            return *known;
        QByteArray bytes =
            convert(toBytes, QByteArray(reinterpret_cast<const char *>(character.utf16()),
                                        character.size() * 2));
        if (bytes.isEmpty())
            bytes = "?";
        encoded.insert(character, bytes);
        return bytes;
    }
    // The character of one code, or nothing when the bytes are no character.
    std::optional<QString> decode(const QByteArray &code) {
        const QByteArray units = convert(fromBytes, code);
        if (units.isEmpty())
            return std::nullopt;
        return QString(reinterpret_cast<const QChar *>(units.constData()), units.size() / 2);
    }
    static bool isLeadByte(unsigned char byte) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }

private:
    static QByteArray convert(iconv_t converter, QByteArray input) {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char *in = input.data();
        size_t inLeft = input.size();
        QByteArray output(16, '\0');
        char *out = output.data();
        size_t outLeft = output.size();
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == size_t(-1) || inLeft != 0 ||
            iconv(converter, nullptr, nullptr, &out, &outLeft) == size_t(-1))
            return {};
        output.resize(output.size() - int(outLeft));
        return output;
    }

    iconv_t toBytes;
    iconv_t fromBytes;
    QHash<QString, QByteArray> encoded;
};

Oracle &oracle() {
    static Oracle instance;
    return instance;
}

// A pane's text as the model holds it: '\n' for each line break, and beside each UTF-16 unit
// the exact bytes of a loaded character that the plain encoding would not give back.
struct Text {
    QString units;
    QList<QByteArray> exact;

    static Text plain(const QString &units) { return {units, QList<QByteArray>(units.size())}; }
    Text mid(qsizetype start, qsizetype end) const {
        return {units.mid(start, end - start), exact.mid(start, end - start)};
    }
    void replace(qsizetype start, qsizetype end, const Text &with) {
        units.replace(start, end - start, with.units);
        exact.remove(start, end - start);
        for (qsizetype at = 0; at < with.exact.size(); ++at)
            exact.insert(start + at, with.exact.at(at));
    }
    // Where the character before or after a position starts or ends: a surrogate pair is one.
    qsizetype characterBefore(qsizetype at) const {
        return at >= 2 && units.at(at - 1).isLowSurrogate() && units.at(at - 2).isHighSurrogate()
                   ? at - 2
                   : at - 1;
    }
    qsizetype characterAfter(qsizetype at) const {
        return at + 1 < units.size() && units.at(at).isHighSurrogate() &&
                       units.at(at + 1).isLowSurrogate()
                   ? at + 2
                   : at + 1;
    }
    QSet<QChar> exactCharacters() const {
        QSet<QChar> characters;
        for (qsizetype at = 0; at < units.size(); ++at)
            if (!exact.at(at).isEmpty())
                characters.insert(units.at(at));
        return characters;
    }
    QByteArray bytes() const {
        QByteArray bytes;
        for (qsizetype at = 0; at < units.size(); ++at) {
            if (units.at(at) == u'\n') {
                bytes += "\r\n";
            } else if (!exact.at(at).isEmpty()) {
                bytes += exact.at(at);
            } else {
                const qsizetype length = units.at(at).isHighSurrogate() ? 2 : 1;
                bytes += oracle().encode(units.mid(at, length));
                at += length - 1;
            }
        }
        return bytes;
    }
};

// The reading rules of the editor text file: a byte after a lead byte belongs to its character,
// every other CR, LF and CR LF becomes CR LF, and the text ends at the first NUL.
QByteArray afterReadingRules(const QByteArray &raw) {
    QByteArray text;
    for (qsizetype at = 0; at < raw.size(); ++at) {
        const char byte = raw.at(at);
        if (byte == '\0')
            break;
        if (Oracle::isLeadByte(byte) && at + 1 < raw.size()) {
            if (raw.at(at + 1) == '\0') {
                text += byte;
                break;
            }
            text += raw.mid(at++, 2);
        } else if (byte == '\r' || byte == '\n') {
            text += "\r\n";
            if (byte == '\r' && at + 1 < raw.size() && raw.at(at + 1) == '\n')
                ++at;
        } else {
            text += byte;
        }
    }
    return text;
}

// A file's text after the reading rules: each code as its character; a code that is no
// character, or one a text pane turns into something else, as the replacement mark with its
// bytes; a code whose character encodes to other bytes as that character with its bytes.
Text decoded(const QByteArray &bytes) {
    Text text;
    for (qsizetype at = 0; at < bytes.size();) {
        if (bytes.mid(at, 2) == "\r\n") {
            text.units += u'\n';
            text.exact += QByteArray();
            at += 2;
            continue;
        }
        const qsizetype size = Oracle::isLeadByte(bytes.at(at)) && at + 1 < bytes.size() ? 2 : 1;
        const QByteArray code = bytes.mid(at, size);
        std::optional<QString> character = oracle().decode(code);
        const bool heldAsIs =
            character && character->size() == 1 &&
            !QStringList{"\r", "\n", "\u2029", "\uFDD0", "\uFDD1", "\uFFFC"}.contains(*character);
        const QString unit = heldAsIs ? *character : QStringLiteral("\uFFFD");
        text.units += unit;
        text.exact += heldAsIs && oracle().encode(unit) == code ? QByteArray() : code;
        at += size;
    }
    return text;
}

// Text from another program, as a pane takes it: it ends at its first NUL, and every kind of
// line break becomes one.
Text pastedFromOutside(QString units) {
    if (const qsizetype nul = units.indexOf(QChar(0)); nul >= 0)
        units.truncate(nul);
    units.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    units.replace(u'\r', u'\n');
    units.replace(QChar::ParagraphSeparator, u'\n');
    units.replace(QChar::LineSeparator, u'\n');
    return Text::plain(units);
}

struct PaneModel {
    Text text;
    QString path;
    bool modified = false;
    // The states the pane held since its undo history was last emptied, for checking an undo.
    QList<Text> history{Text()};
    bool undoEmpty = true;

    void edit(qsizetype start, qsizetype end, const Text &with) {
        text.replace(start, end, with);
        modified = true;
        undoEmpty = false;
        remember();
    }
    void remember() {
        history.append(text);
        // Far more states than a run of undos ever goes back.
        if (history.size() > 400)
            history.removeFirst();
    }
    void replaceAll(const Text &with) {
        text = with;
        history = {text};
        undoEmpty = true;
    }
};

struct ClipboardModel {
    bool hasText = false;
    QString text;
    std::optional<QByteArray> paneBytes; // the exact bytes a pane's copy carries beside the text

    std::optional<Text> pasted() const {
        if (paneBytes)
            return decoded(*paneBytes);
        if (hasText)
            return pastedFromOutside(text);
        return std::nullopt;
    }
};

enum class Reply { Yes, No, Cancel };

struct Selection {
    qsizetype start = 0;
    qsizetype end = 0;

    friend bool operator==(const Selection &, const Selection &) = default;
};

const char *const paneNames[] = {"Memo1", "Memo2"};
const char *const openDialogs[] = {"OpenDialog1", "OpenDialog2"};
const char *const saveDialogs[] = {"SaveDialog1", "SaveDialog2"};

// Every command the menus offer, by item, with its key where it has one.
enum class Command {
    New,
    Open,
    Save,
    SaveAs,
    New3,
    Open3,
    Save3,
    SaveAs3,
    Exit,
    Undo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    CopyAcross,
    MoveAcross,
    BothPaste,
    JoinedSave,
    ShortcutNote,
    TechnicalNotes,
    About
};
struct MenuItem {
    const char *name;
    Command command;
    int side; // the pane it acts on, or the pane it starts from
    QKeyCombination key;
};
constexpr QKeyCombination noKey{};
const MenuItem menuItems[] = {
    {"New1", Command::New, 0, noKey},
    {"Open1", Command::Open, 0, noKey},
    {"Save1", Command::Save, 0, noKey},
    {"SaveAs1", Command::SaveAs, 0, noKey},
    {"New2", Command::New, 1, noKey},
    {"Open2", Command::Open, 1, noKey},
    {"Save2", Command::Save, 1, noKey},
    {"SaveAs2", Command::SaveAs, 1, noKey},
    {"New3", Command::New3, 0, noKey},
    {"Open3", Command::Open3, 0, noKey},
    {"Save3", Command::Save3, 0, noKey},
    {"SaveAs3", Command::SaveAs3, 0, noKey},
    {"Exit1", Command::Exit, 0, noKey},
    {"Undo1", Command::Undo, 0, Qt::CTRL | Qt::Key_Z},
    {"Cut1", Command::Cut, 0, Qt::CTRL | Qt::Key_X},
    {"Copy1", Command::Copy, 0, Qt::CTRL | Qt::Key_C},
    {"Paste1", Command::Paste, 0, Qt::CTRL | Qt::Key_V},
    {"SelectAll1", Command::SelectAll, 0, Qt::CTRL | Qt::Key_A},
    {"Undo2", Command::Undo, 1, Qt::CTRL | Qt::ALT | Qt::Key_Z},
    {"Cut2", Command::Cut, 1, Qt::CTRL | Qt::ALT | Qt::Key_X},
    {"Copy2", Command::Copy, 1, Qt::CTRL | Qt::ALT | Qt::Key_C},
    {"Paste2", Command::Paste, 1, Qt::CTRL | Qt::ALT | Qt::Key_V},
    {"SelectAll2", Command::SelectAll, 1, Qt::CTRL | Qt::ALT | Qt::Key_A},
    {"LToRCopy", Command::CopyAcross, 0, Qt::CTRL | Qt::Key_Q},
    {"RToLCopy", Command::CopyAcross, 1, Qt::CTRL | Qt::Key_E},
    {"LToRCut", Command::MoveAcross, 0, Qt::CTRL | Qt::Key_W},
    {"RToLCut", Command::MoveAcross, 1, Qt::CTRL | Qt::Key_R},
    {"BothPaste", Command::BothPaste, 0, Qt::CTRL | Qt::Key_B},
    {"N19", Command::JoinedSave, 0, Qt::Key_F12},
    {"N24", Command::ShortcutNote, 0, noKey},
    {"N25", Command::TechnicalNotes, 0, noKey},
    {"About1", Command::About, 0, noKey},
    {"Undo3", Command::Undo, 0, noKey},
    {"Cut3", Command::Cut, 0, noKey},
    {"Copy3", Command::Copy, 0, noKey},
    {"Paste3", Command::Paste, 0, noKey},
    {"SelectAll3", Command::SelectAll, 0, noKey},
    {"N12", Command::CopyAcross, 0, noKey},
    {"N14", Command::MoveAcross, 0, noKey},
    {"N15", Command::BothPaste, 0, noKey},
    {"Undo4", Command::Undo, 1, noKey},
    {"Cut4", Command::Cut, 1, noKey},
    {"Copy4", Command::Copy, 1, noKey},
    {"Paste4", Command::Paste, 1, noKey},
    {"SelectAll4", Command::SelectAll, 1, noKey},
    {"N20", Command::CopyAcross, 1, noKey},
    {"N21", Command::MoveAcross, 1, noKey},
    {"N22", Command::BothPaste, 1, noKey},
};

const char *const topMenus[] = {"N1", "N2", "N3", "Edit1", "N8", "N4", "Help1"};
const MenuItem openItems[] = {menuItems[1], menuItems[5], menuItems[9]};

// What the user types: characters of one and two bytes, characters the code page lacks, a
// character of its user-defined area, and characters that a loaded file can also hold under
// other bytes.
const QStringList typedCharacters{"a",  "Z", "0",  " ", "!", "~",  "\\", "あ", "ア",     "漢",
                                  "字", "ｱ", "！", "≒", "∵", "纊", "①",  "é",  "\uFFFD", "\uE000"};
// What another program puts on the clipboard, with every kind of line break, a character beyond
// the basic plane and a NUL.
const QStringList outsideTexts{
    "abc",    "日本語",   "\r\n",   "\r", "\n",     "\u2028",
    "\u2029", "\u00A0",   "é",      "\t", "≒",      "\uFFFD",
    "x\r\ny", "行1\n行2", "\uE000", "𠮟", "\u0085", QString(1, QChar(0))};
// Pieces of files other programs wrote.
const QList<QByteArray> rawPieces{"abc",      "\r\n",     "\r",       "\n",       "\n\r",
                                  "\x82\xA0", "\x88\x9F", "\x87\x90", "\x81\xE0", "\xED\x40",
                                  "\xFA\x5C", "\xFF",     "\x80",     "\xA0",     "\xFD",
                                  "\x81\x0A", "\x1A",     "\t",       "\\~",      "\xB1"};

// The names the file dialogs are answered with, in a folder of the test's own.
const QStringList fileNames{
    "a.txt",        "b.htm",      "memo",          "sub/c.txt",  "sub/noext",
    "dot.dir/name", "日本語.txt", "ro/e.txt",      "ro/new.txt", "ro/open.txt",
    "locked.txt",   "secret.txt", "missing/f.txt", "plain.txt",  "plain.txt/g.txt",
    "raw1.txt",     "raw2.txt",   "raw3.txt"};
const QStringList rawNames{"raw1.txt", "raw2.txt", "raw3.txt"};

// A text in a failure message, its line breaks and other invisible characters escaped.
QString visible(const QString &text) {
    QString shown;
    for (const QChar character : text) {
        if (character == u'\n')
            shown += QStringLiteral("\\n");
        else if (character.unicode() < 0x20 || character == QChar(0x2028) ||
                 character == QChar(0xA0) || character == QChar(0xFFFD))
            shown += QStringLiteral("\\u%1").arg(character.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += character;
    }
    return u'"' + shown + u'"';
}

// Where two byte strings part, with a few bytes of each from there.
QString difference(const QByteArray &actual, const QByteArray &expected) {
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 4);
    return QStringLiteral("from byte %1: %2, not %3 (%4 and %5 bytes)")
        .arg(at)
        .arg(QString::fromLatin1(actual.mid(from, 16).toHex(' ')),
             QString::fromLatin1(expected.mid(from, 16).toHex(' ')))
        .arg(actual.size())
        .arg(expected.size());
}

QByteArray nativePath(const QString &path) {
    return QFile::encodeName(path);
}

} // namespace

class TestSoak : public WindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void randomCommandsKeepEveryPaneAndFileRight();

private:
    // Random choices.
    int below(int bound) { return std::uniform_int_distribution(0, bound - 1)(random); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename List> const auto &pick(const List &list) {
        return list[below(int(std::size(list)))];
    }

    // The window.
    void openWindow();
    Pane *pane(int side) const { return editor->pane(paneNames[side]); }
    Pane *focusedPane();
    static Selection selectionOf(const Pane *pane);
    static QString textOf(const Pane *pane);

    // One random step; returns what it did.
    QString takeStep();
    QString typeKeys();
    QString moveCaret();
    QString chooseItem(const MenuItem &item);
    // A new step: no answers queued, nothing expected.
    void forgetStep();
    QString pressShortcut();
    QString rightClickItem();
    QString useAccessKeys();
    QString setOutsideClipboard();
    QString rewriteRawFile();
    QString closeWindow();

    // The model of the commands: each predicts the boxes and dialogs the command opens, queues
    // the answers, and changes the model as the command will change the editor.
    void predict(const MenuItem &item);
    Reply ask(const QString &question, bool offersCancel);
    void notice(const QString &text);
    void errorBox(const QString &text);
    std::optional<QString> fileDialog(const char *name);
    bool writeFile(const QString &path, const QByteArray &bytes);
    bool load(int side, const QString &path);
    void saveAs(int side);
    void save(int side);
    bool mayDiscard(int side);
    void newPane(int side);
    void openPane(int side);
    std::optional<Reply> settle(int side, const QString &question);
    bool savedOrLetGo(int side, const QString &question);
    void formClose();
    void undo(int side, bool redo);
    void copy(int side, bool cut);
    void paste(int side);
    void joinedSave();
    void typeCharacter(Pane *target, const QString &character, Selection selection);

    // The checks.
    QString resolveUndo();
    QString brokenInvariant();
    QString brokenFile(const QString &path) const;
    QString brokenFolder() const;
    bool canWrite(const QString &path) const;
    bool canRead(const QString &path) const;

    std::mt19937 random;
    std::unique_ptr<EditorFixture> editor;
    std::unique_ptr<ModalAnswerer> answers;
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/dualpad-soak-XXXXXX")};
    QStringList paths; // the file names, in the folder

    PaneModel panes[2];
    ClipboardModel clipboard;
    QMap<QString, QByteArray> files; // every file in the folder, by path, with its bytes
    QStringList expectedModals;
    QStringList written; // files a command of this step wrote or tried to write
    bool commandFailed = false;
    bool windowCloses = false;
    bool undoPending[2] = {false, false};
    QString stepFault;                             // what a step saw going wrong on its way
    QMap<QString, QString> dialogPaths;            // the path each dialog remembers, by its name
    QList<std::pair<int, QString>> expectedOffers; // a dialog of this step, and what it offers
    std::optional<Selection> expectedSelection[2]; // where a command of this step left it
    int focusSide = 0;
    // What the run went through, so that a change that stops it reaching a path shows.
    struct {
        int modals = 0;
        int saved = 0;
        int failures = 0;
        int loads = 0;
        int undos = 0;
        int windows = 1;
    } reached;
};

// The offscreen platform warns once for every box shown; thousands of the same line would reach
// the test's cap on warnings and hide what the run reports.
namespace {
QtMessageHandler platformMessages = nullptr;
void withoutSizeHintWarnings(QtMsgType type, const QMessageLogContext &context,
                             const QString &message) {
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        platformMessages(type, context, message);
}
} // namespace

void TestSoak::initTestCase() {
    platformMessages = qInstallMessageHandler(withoutSizeHintWarnings);
    QVERIFY(folder.isValid());
    if (folder.path().contains(QLatin1Char('.')))
        QSKIP("the temporary folder's path holds a '.'");
    QDir root(folder.path());
    for (const char *name : {"sub", "dot.dir", "ro"})
        QVERIFY(root.mkdir(QString::fromLatin1(name)));
    const auto place = [&](const QString &name, const QByteArray &bytes,
                           QFile::Permissions permissions) {
        writeBytes(root.filePath(name), bytes);
        QVERIFY(QFile::setPermissions(root.filePath(name), permissions));
        files.insert(root.filePath(name), bytes);
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions readWrite = readOnly | QFile::WriteOwner;
    place("plain.txt", "plain", readWrite);
    place("locked.txt", "locked", readOnly);
    place("secret.txt", "secret", {});
    place("ro/e.txt", "read only", readOnly);
    place("ro/open.txt", "writable", readWrite);
    for (const QString &name : rawNames)
        place(name, "raw", readWrite);
    // An ordinary user can make no new file in this folder, and write only the file that is
    // writable itself; root writes there all the same, which the model knows from access().
    QVERIFY(QFile::setPermissions(root.filePath("ro"),
                                  readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    for (const QString &name : fileNames)
        paths << root.filePath(name);
}

// The window goes first, so that the fixture's check finds no window left over.
void TestSoak::cleanup() {
    editor.reset();
    WindowTest::cleanup();
}

void TestSoak::cleanupTestCase() {
    // Let the temporary folder go again.
    QFile::setPermissions(folder.filePath("ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestSoak::openWindow() {
    editor.reset();
    editor = std::make_unique<EditorFixture>();
    // The about box lives beside the window, hidden, as the program creates it.
    new TAboutBox(&editor->window());
    for (PaneModel &model : panes)
        model = PaneModel();
    dialogPaths.clear();
    focusSide = 0;
}

// The pane the user works in, by the steps' own account rather than the focus as the platform
// has it at that moment, so that a replay takes the same steps however fast it runs.
Pane *TestSoak::focusedPane() {
    Pane *target = pane(focusSide);
    if (!target->hasFocus())
        target->setFocus();
    return target;
}

Selection TestSoak::selectionOf(const Pane *pane) {
    return {pane->selectionStart(), pane->selectionEnd()};
}

QString TestSoak::textOf(const Pane *pane) {
    return pane->text().toString();
}

// Steps.

QString TestSoak::takeStep() {
    // Pastes into both panes can double the text again and again; a long pane starts afresh.
    for (int side : {0, 1})
        if (panes[side].text.units.size() > maximumModelLength)
            return chooseItem(menuItems[side == 0 ? 0 : 4]);
    const int kind = below(200);
    if (kind < 60)
        return typeKeys();
    if (kind < 84)
        return moveCaret();
    if (kind < 136)
        return chooseItem(pick(menuItems));
    // Opening is what brings the bytes of other programs' files in.
    if (kind < 148)
        return chooseItem(pick(openItems));
    if (kind < 162)
        return pressShortcut();
    if (kind < 168)
        return useAccessKeys();
    if (kind < 176)
        return rightClickItem();
    if (kind < 188)
        return setOutsideClipboard();
    if (kind < 199)
        return rewriteRawFile();
    return closeWindow();
}

QString TestSoak::typeKeys() {
    Pane *target = focusedPane();
    const int side = target == pane(1);
    PaneModel &model = panes[side];
    QString did = QStringLiteral("type into %1:").arg(paneNames[side]);
    for (int count = 1 + below(6); count > 0; --count) {
        const Selection selection = selectionOf(target);
        const int key = below(100);
        if (key < 60) {
            const QString character = pick(typedCharacters);
            typeCharacter(target, character, selection);
            did += u' ' + visible(character);
        } else if (key < 72) {
            model.edit(selection.start, selection.end, Text::plain("\n"));
            QTest::keyClick(target, Qt::Key_Return);
            did += QStringLiteral(" Enter");
        } else if (key < 78) {
            // A line break like Enter's, saved as CR LF.
            model.edit(selection.start, selection.end, Text::plain("\n"));
            QTest::keyClick(target, Qt::Key_Return, Qt::ShiftModifier);
            did += QStringLiteral(" Shift+Enter");
        } else if (key < 88) {
            if (selection.start != selection.end)
                model.edit(selection.start, selection.end, {});
            else if (selection.start > 0)
                model.edit(model.text.characterBefore(selection.start), selection.start, {});
            QTest::keyClick(target, Qt::Key_Backspace);
            did += QStringLiteral(" Backspace");
        } else if (key < 96) {
            if (selection.start != selection.end)
                model.edit(selection.start, selection.end, {});
            else if (selection.start < model.text.units.size())
                model.edit(selection.start, model.text.characterAfter(selection.start), {});
            QTest::keyClick(target, Qt::Key_Delete);
            did += QStringLiteral(" Delete");
        } else {
            // The pane's own redo key.
            undo(side, true);
            QTest::keyClick(target, Qt::Key_Y, Qt::ControlModifier);
            did += QStringLiteral(" Ctrl+Y");
            if (undoPending[side])
                return did; // the next key needs the text the redo gave
        }
    }
    return did;
}

// ASCII as keys; everything else as an input method commits it.
void TestSoak::typeCharacter(Pane *target, const QString &character, Selection selection) {
    panes[target == pane(1)].edit(selection.start, selection.end, Text::plain(character));
    if (character.at(0).unicode() < 0x80) {
        QTest::keyClick(target, character.at(0).toLatin1());
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(character);
    QApplication::sendEvent(target, &commit);
}

QString TestSoak::moveCaret() {
    if (chance(25)) {
        const int side = below(2);
        Pane *target = pane(side);
        const QRect area = target->viewport()->rect();
        const QPoint point(below(area.width()), below(qMin(area.height(), 80)));
        QTest::mouseClick(target->viewport(), Qt::LeftButton,
                          chance(20) ? Qt::ShiftModifier : Qt::NoModifier, point);
        focusSide = side;
        return QStringLiteral("click %1 at %2,%3")
            .arg(paneNames[side])
            .arg(point.x())
            .arg(point.y());
    }
    Pane *target = focusedPane();
    if (chance(10)) {
        QTest::keyClick(target, chance(50) ? Qt::Key_Tab : Qt::Key_Backtab);
        focusSide = 1 - focusSide;
        return QStringLiteral("Tab from %1").arg(target->objectName());
    }
    const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,   Qt::Key_Down,
                            Qt::Key_Home, Qt::Key_End,   Qt::Key_Home, Qt::Key_End};
    const int index = below(std::size(keys));
    Qt::KeyboardModifiers modifiers = chance(50) ? Qt::ShiftModifier : Qt::NoModifier;
    if (index >= 6)
        modifiers |= Qt::ControlModifier;
    QTest::keyClick(target, keys[index], modifiers);
    return QStringLiteral("key %1 in %2")
        .arg(QKeySequence(QKeyCombination(modifiers, keys[index])).toString(),
             target->objectName());
}

void TestSoak::forgetStep() {
    answers = std::make_unique<ModalAnswerer>();
    answers->setPollInterval(1);
    expectedModals.clear();
    written.clear();
    windowCloses = false;
    undoPending[0] = undoPending[1] = false;
    expectedOffers.clear();
    stepFault.clear();
    expectedSelection[0] = expectedSelection[1] = std::nullopt;
}

QString TestSoak::chooseItem(const MenuItem &item) {
    predict(item);
    editor->choose(item.name);
    return QStringLiteral("choose %1").arg(item.name);
}

QString TestSoak::pressShortcut() {
    QList<const MenuItem *> withKeys;
    for (const MenuItem &item : menuItems)
        if (item.key != noKey)
            withKeys << &item;
    const MenuItem &item = *pick(withKeys);
    Pane *target = focusedPane();
    predict(item);
    QTest::keyClick(target, item.key.key(), item.key.keyboardModifiers());
    return QStringLiteral("press %1 in %2")
        .arg(QKeySequence(item.key).toString(), target->objectName());
}

// Alt with the letter of a menu of the menu bar, then the letter of one of its items.
QString TestSoak::useAccessKeys() {
    const auto accessKey = [](const QString &caption) {
        return Qt::Key(caption.at(caption.indexOf(u'&') + 1).unicode());
    };
    QMenu *menu = editor->menu(pick(topMenus));
    const MenuItem *item = nullptr;
    while (!item) {
        const MenuItem &candidate = pick(menuItems);
        if (menu->actions().contains(editor->item(candidate.name)))
            item = &candidate;
    }
    Pane *target = focusedPane();
    QTest::keyClick(target, accessKey(menu->title()), Qt::AltModifier);
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000)) {
        stepFault = QStringLiteral("Alt with its letter opened no menu %1").arg(menu->title());
        return QStringLiteral("access key of %1").arg(menu->objectName());
    }
    predict(*item);
    QTest::keyClick(menu, accessKey(editor->item(item->name)->text()));
    return QStringLiteral("access keys of %1 and %2").arg(menu->objectName(), item->name);
}

// The context menu as the mouse opens it, and one of its items clicked.
QString TestSoak::rightClickItem() {
    const int side = below(2);
    QWidget *viewport = pane(side)->viewport();
    const QPoint point(below(viewport->width()), below(qMin(viewport->height(), 80)));
    // Through the window, which turns the click into the context menu event.
    QTest::mouseClick(editor->window().windowHandle(), Qt::RightButton, Qt::NoModifier,
                      viewport->mapTo(&editor->window(), point));
    QMenu *menu = editor->menu(side == 0 ? "PopupMenu1" : "PopupMenu2");
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000)) {
        stepFault = QStringLiteral("a right-click opened no menu");
        return QStringLiteral("right-click %1").arg(paneNames[side]);
    }
    if (!pane(side)->hasFocus())
        stepFault = QStringLiteral("a right-click left the focus elsewhere");
    focusSide = side;
    QList<QAction *> items;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            items << action;
    QAction *chosen = pick(items);
    const MenuItem *item = nullptr;
    for (const MenuItem &candidate : menuItems)
        if (chosen->objectName() == QLatin1String(candidate.name))
            item = &candidate;
    if (!item) {
        menu->close();
        return QStringLiteral("right-click %1, then close the menu").arg(paneNames[side]);
    }
    predict(*item);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
    return QStringLiteral("right-click %1, then %2").arg(paneNames[side], chosen->objectName());
}

QString TestSoak::setOutsideClipboard() {
    const int kind = below(10);
    if (kind == 0) {
        auto *image = new QMimeData;
        image->setData(QStringLiteral("image/png"), "not text");
        QGuiApplication::clipboard()->setMimeData(image);
        clipboard = {};
        return QStringLiteral("clipboard without text");
    }
    QString text;
    for (int count = 1 + below(4); count > 0; --count)
        text += pick(outsideTexts);
    if (kind == 1) {
        // Bytes of a pane in another code page are no bytes of ours: the text counts.
        auto *foreign = new QMimeData;
        foreign->setText(text);
        foreign->setData(Pane::bytesMimeType(), text.toUtf8());
        foreign->setData(Pane::codePageMimeType(), "UTF-8");
        QGuiApplication::clipboard()->setMimeData(foreign);
    } else {
        QGuiApplication::clipboard()->setText(text);
    }
    clipboard = {true, text, std::nullopt};
    return QStringLiteral("clipboard from outside%1: %2")
        .arg(kind == 1 ? QStringLiteral(" with foreign bytes") : QString(), visible(text));
}

QString TestSoak::rewriteRawFile() {
    const QString path = folder.filePath(pick(rawNames));
    QByteArray bytes;
    for (int count = below(8); count > 0; --count)
        bytes += pick(rawPieces);
    if (chance(10))
        bytes += QByteArray("\0after", 6);
    if (chance(10))
        bytes += '\x81'; // a lead byte without its trail
    writeBytes(path, bytes);
    files[path] = bytes;
    return QStringLiteral("another program writes %1: %2")
        .arg(QFileInfo(path).fileName(), QString::fromLatin1(bytes.toHex(' ')));
}

QString TestSoak::closeWindow() {
    formClose();
    editor->window().close();
    return QStringLiteral("close the window");
}

// The model of the commands.

void TestSoak::predict(const MenuItem &item) {
    const int side = item.side;
    commandFailed = false;
    switch (item.command) {
    case Command::New:
        newPane(side);
        break;
    case Command::Open:
        openPane(side);
        break;
    case Command::Save:
        save(side);
        break;
    case Command::SaveAs:
        saveAs(side);
        break;
    case Command::New3:
        newPane(0);
        if (!commandFailed)
            newPane(1);
        break;
    case Command::Save3: {
        const bool leftEdited = panes[0].modified;
        save(0);
        if (commandFailed)
            break;
        save(1);
        // The right Save wrote over the left one where both name one file.
        if (!commandFailed && leftEdited && !panes[0].path.isEmpty() &&
            panes[0].path == panes[1].path && panes[0].text.bytes() != panes[1].text.bytes())
            panes[0].modified = true;
        break;
    }
    case Command::SaveAs3:
        saveAs(0);
        if (!commandFailed)
            saveAs(1);
        break;
    case Command::Open3: {
        const std::optional<Reply> left = settle(0, unsavedQuestion);
        if (left == Reply::Cancel)
            return;
        if (left == Reply::No)
            notice(answerEveryNotice);
        const std::optional<Reply> right = settle(1, unsavedQuestion);
        if (right == Reply::Cancel)
            return;
        if (right)
            notice(answerEveryNotice);
        if (panes[0].modified || panes[1].modified)
            return;
        const std::optional<QString> path = fileDialog(openDialogs[0]);
        if (!path || !load(0, *path) || !load(1, *path))
            return;
        for (PaneModel &model : panes) {
            model.path = *path;
            model.modified = false;
        }
        break;
    }
    case Command::Exit:
        if (settle(0, leftQuestion) == Reply::Cancel || settle(1, rightQuestion) == Reply::Cancel)
            return;
        if (!panes[0].modified && !panes[1].modified)
            formClose();
        break;
    case Command::Undo:
        undo(side, false);
        break;
    case Command::Cut:
        copy(side, true);
        break;
    case Command::Copy:
        copy(side, false);
        break;
    case Command::Paste:
        paste(side);
        break;
    case Command::SelectAll:
        break;
    case Command::CopyAcross:
        copy(side, false);
        paste(1 - side);
        break;
    case Command::MoveAcross:
        copy(side, true);
        paste(1 - side);
        break;
    case Command::BothPaste:
        paste(0);
        paste(1);
        break;
    case Command::JoinedSave:
        joinedSave();
        break;
    case Command::ShortcutNote:
        notice(shortcutNote);
        break;
    case Command::TechnicalNotes:
        for (int note = 0; note < 3; ++note)
            if (ask(technicalQuestions.at(note), false) == Reply::Yes)
                notice(technicalAnswers.at(note));
        break;
    case Command::About:
        expectedModals << QStringLiteral("TAboutBox");
        if (chance(50))
            answers->press(Qt::Key_Return);
        else
            answers->closeWindow();
        break;
    }
}

// Yes by its button or Enter; No by its button, or Esc and the close button where Cancel is
// not offered; Cancel by its button, Esc or the close button.
Reply TestSoak::ask(const QString &question, bool offersCancel) {
    expectedModals << question;
    switch (below(6)) {
    case 0:
        answers->click(QStringLiteral("はい(&Y)"));
        return Reply::Yes;
    case 1:
        answers->press(Qt::Key_Return);
        return Reply::Yes;
    case 2:
        answers->click(QStringLiteral("いいえ(&N)"));
        return Reply::No;
    case 3:
        if (offersCancel) {
            answers->click(QStringLiteral("キャンセル"));
            return Reply::Cancel;
        }
        answers->click(QStringLiteral("いいえ(&N)"));
        return Reply::No;
    case 4:
        answers->press(Qt::Key_Escape);
        return offersCancel ? Reply::Cancel : Reply::No;
    default:
        answers->closeWindow();
        return offersCancel ? Reply::Cancel : Reply::No;
    }
}

void TestSoak::notice(const QString &text) {
    expectedModals << text;
    switch (below(4)) {
    case 0:
        answers->click(QStringLiteral("OK"));
        break;
    case 1:
        answers->press(Qt::Key_Return);
        break;
    case 2:
        answers->press(Qt::Key_Escape);
        break;
    default:
        answers->closeWindow();
    }
}

void TestSoak::errorBox(const QString &text) {
    commandFailed = true;
    ++reached.failures;
    notice(text);
}

// Each dialog offers the last path chosen in it, where that path's folder is there to show.
std::optional<QString> TestSoak::fileDialog(const char *name) {
    expectedModals << QString::fromLatin1(name);
    const QString remembered = dialogPaths.value(QString::fromLatin1(name));
    if (!remembered.isEmpty() && QFileInfo(QFileInfo(remembered).absolutePath()).isDir())
        expectedOffers.append({int(expectedModals.size()) - 1, remembered});
    if (chance(12)) {
        if (chance(50))
            answers->cancel();
        else
            answers->closeWindow();
        return std::nullopt;
    }
    // Most opens name a file that is there.
    const QString path = QString::fromLatin1(name).startsWith("Open") && chance(60)
                             ? pick(files.keys())
                             : pick(paths);
    answers->acceptPath(path);
    dialogPaths[QString::fromLatin1(name)] = path;
    return path;
}

bool TestSoak::canWrite(const QString &path) const {
    const QFileInfo info(path);
    if (info.exists())
        return info.isFile() && ::access(nativePath(path).constData(), W_OK) == 0;
    const QFileInfo parent(info.absolutePath());
    return parent.isDir() && ::access(nativePath(parent.filePath()).constData(), W_OK | X_OK) == 0;
}

// A file that a command of this step has yet to write is readable once written.
bool TestSoak::canRead(const QString &path) const {
    return files.contains(path) &&
           (!QFileInfo::exists(path) || ::access(nativePath(path).constData(), R_OK) == 0);
}

bool TestSoak::writeFile(const QString &path, const QByteArray &bytes) {
    written << path;
    if (!canWrite(path)) {
        errorBox(cannotCreate(path));
        return false;
    }
    files[path] = bytes;
    ++reached.saved;
    return true;
}

bool TestSoak::load(int side, const QString &path) {
    if (!canRead(path)) {
        errorBox(cannotOpen(path));
        return false;
    }
    PaneModel &model = panes[side];
    const QByteArray bytes = afterReadingRules(files.value(path));
    // A file holding the pane's own text leaves it alone, undo history and all.
    if (bytes != model.text.bytes()) {
        expectedSelection[side] = Selection{};
        const Text text = decoded(bytes);
        model.replaceAll(text);
    }
    ++reached.loads;
    return true;
}

void TestSoak::saveAs(int side) {
    const std::optional<QString> chosen = fileDialog(saveDialogs[side]);
    if (!chosen)
        return;
    const QString path = chosen->contains(u'.') ? *chosen : *chosen + QStringLiteral(".txt");
    dialogPaths[QString::fromLatin1(saveDialogs[side])] = path;
    if (!writeFile(path, panes[side].text.bytes()))
        return;
    panes[side].modified = false;
    panes[side].path = path;
}

void TestSoak::save(int side) {
    if (!panes[side].path.isEmpty() && writeFile(panes[side].path, panes[side].text.bytes()))
        panes[side].modified = false;
}

bool TestSoak::mayDiscard(int side) {
    if (!panes[side].modified)
        return true;
    switch (ask(unsavedQuestion, true)) {
    case Reply::Yes:
        saveAs(side);
        return false;
    case Reply::No:
        return true;
    case Reply::Cancel:
        return false;
    }
    return false;
}

void TestSoak::newPane(int side) {
    if (!mayDiscard(side))
        return;
    PaneModel &model = panes[side];
    model.replaceAll({});
    model.path.clear();
    model.modified = false;
}

void TestSoak::openPane(int side) {
    if (!mayDiscard(side))
        return;
    const std::optional<QString> path = fileDialog(openDialogs[side]);
    if (!path || !load(side, *path))
        return;
    panes[side].path = *path;
    panes[side].modified = false;
}

// The question of the both-pane Open and of Exit; Cancel also when the Save As failed.
std::optional<Reply> TestSoak::settle(int side, const QString &question) {
    if (!panes[side].modified)
        return std::nullopt;
    const Reply reply = ask(question, true);
    if (reply == Reply::Yes) {
        commandFailed = false;
        saveAs(side);
        if (commandFailed)
            return Reply::Cancel;
    }
    if (reply == Reply::No)
        panes[side].modified = false;
    return reply;
}

// The close handler's question; false where the pane still holds changes the user meant to save.
bool TestSoak::savedOrLetGo(int side, const QString &question) {
    if (!panes[side].modified || ask(question, false) != Reply::Yes)
        return true;
    saveAs(side);
    return !panes[side].modified;
}

void TestSoak::formClose() {
    windowCloses = savedOrLetGo(0, leftQuestion) && savedOrLetGo(1, rightQuestion);
}

void TestSoak::undo(int side, bool redo) {
    PaneModel &model = panes[side];
    const Pane *real = pane(side);
    if (model.undoEmpty && !redo)
        return; // checked after the step: nothing may change
    if (redo ? real->isRedoAvailable() : real->isUndoAvailable()) {
        model.modified = true;
        undoPending[side] = true;
    }
}

void TestSoak::copy(int side, bool cut) {
    const Selection selection = selectionOf(pane(side));
    if (selection.start == selection.end)
        return;
    const Text selected = panes[side].text.mid(selection.start, selection.end);
    clipboard = {true, selected.units, selected.bytes()};
    if (!cut)
        return;
    panes[side].edit(selection.start, selection.end, {});
    expectedSelection[side] = Selection{selection.start, selection.start};
}

void TestSoak::paste(int side) {
    const std::optional<Text> pasted = clipboard.pasted();
    const Selection selection = selectionOf(pane(side));
    if (!pasted || (pasted->units.isEmpty() && selection.start == selection.end))
        return;
    panes[side].edit(selection.start, selection.end, *pasted);
    const qsizetype after = selection.start + pasted->units.size();
    expectedSelection[side] = Selection{after, after};
}

void TestSoak::joinedSave() {
    for (int side : {0, 1}) {
        const Text &text = panes[side].text;
        if (!text.units.isEmpty())
            clipboard = {true, text.units, text.bytes()};
        expectedSelection[side] = Selection{0, text.units.size()};
    }
    const std::optional<QString> chosen = fileDialog(saveDialogs[0]);
    if (!chosen)
        return;
    const QString path = chosen->contains(u'.') ? *chosen : *chosen + QStringLiteral(".txt");
    dialogPaths[QString::fromLatin1(saveDialogs[0])] = path;
    if (!writeFile(path, panes[0].text.bytes() + panes[1].text.bytes()))
        return;
    panes[0].modified = false;
    panes[1].modified = false;
}

// The checks.

// An undo or redo brings back a state the pane held since its history began.
QString TestSoak::resolveUndo() {
    for (int side : {0, 1}) {
        if (!std::exchange(undoPending[side], false))
            continue;
        PaneModel &model = panes[side];
        const QString now = textOf(pane(side));
        const QByteArray bytes = pane(side)->bytes();
        // States of the same text may differ in their bytes (a loaded character deleted, then
        // typed again): the one with the pane's bytes, else the latest, whose bytes are checked.
        const auto latest = [&model](const std::function<bool(const Text &)> &matches) {
            return std::find_if(model.history.crbegin(), model.history.crend(), matches);
        };
        auto found = latest([&now, &bytes](const Text &state) {
            return state.units == now && state.bytes() == bytes;
        });
        if (found == model.history.crend())
            found = latest([&now](const Text &state) { return state.units == now; });
        if (found == model.history.crend())
            return QStringLiteral("%1: undo or redo gave a text it never held: %2")
                .arg(paneNames[side], visible(now));
        model.text = *found;
        model.undoEmpty = false;
        ++reached.undos;
        model.remember();
    }
    return {};
}

QString TestSoak::brokenInvariant() {
    if (QWidget *modal = QApplication::activeModalWidget())
        return QStringLiteral("a modal is still open: %1").arg(modal->objectName());
    if (QWidget *popup = QApplication::activePopupWidget())
        return QStringLiteral("a menu is still open: %1").arg(popup->objectName());
    if (!stepFault.isEmpty())
        return stepFault;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget != &editor->window() && qobject_cast<QDialog *>(widget))
            return QStringLiteral("a dialog is still shown: %1").arg(widget->objectName());
    if (answers->unexpectedModals() > 0 || answers->pendingAnswers() > 0 ||
        answers->seenTexts() != expectedModals)
        return QStringLiteral("boxes and dialogs: expected [%1], saw [%2], %3 answers unused")
            .arg(expectedModals.join(" | "), answers->seenTexts().join(" | "))
            .arg(answers->pendingAnswers());
    for (const auto &[index, path] : std::as_const(expectedOffers)) {
        const SeenModal &dialog = answers->seen().at(index);
        const QFileInfo offered(path);
        if (dialog.offeredDirectory != offered.absolutePath() ||
            dialog.offeredFileName != offered.fileName())
            return QStringLiteral("%1 offered %2 in %3, not %4")
                .arg(dialog.objectName, dialog.offeredFileName, dialog.offeredDirectory, path);
    }
    for (const QString &path : std::as_const(written))
        if (QString broken = brokenFile(path); !broken.isEmpty())
            return broken;
    if (editor->window().isVisible() == windowCloses)
        return windowCloses ? QStringLiteral("the window stayed open")
                            : QStringLiteral("the window closed");
    if (windowCloses)
        return {};
    if (editor->window().windowTitle() != QStringLiteral("ミルフェア"))
        return QStringLiteral("the window's caption is %1").arg(editor->window().windowTitle());
    if (QString broken = resolveUndo(); !broken.isEmpty())
        return broken;
    for (int side : {0, 1}) {
        const PaneModel &model = panes[side];
        Pane *real = pane(side);
        const QString name = QString::fromLatin1(paneNames[side]);
        if (textOf(real) != model.text.units)
            return QStringLiteral("%1 holds %2, not %3")
                .arg(name, visible(textOf(real)), visible(model.text.units));
        if (real->isModified() != model.modified)
            return QStringLiteral("%1 is %2modified").arg(name, model.modified ? "not " : "");
        if (real->filePath() != model.path || real->toolTip() != model.path)
            return QStringLiteral("%1 has the path %2 (tooltip %3), not %4")
                .arg(name, real->filePath(), real->toolTip(), model.path);
        if (expectedSelection[side] && selectionOf(real) != *expectedSelection[side])
            return QStringLiteral("%1 has %2 to %3 selected, not %4 to %5")
                .arg(name)
                .arg(selectionOf(real).start)
                .arg(selectionOf(real).end)
                .arg(expectedSelection[side]->start)
                .arg(expectedSelection[side]->end);
        if (real->bytes() != model.text.bytes())
            return QStringLiteral("%1 gives other bytes %2")
                .arg(name, difference(real->bytes(), model.text.bytes()));
        if (model.undoEmpty && real->isUndoAvailable())
            return QStringLiteral("%1 can undo past its load or clearing").arg(name);
    }
    if (!editor->pane("Memo3")->isEmpty())
        return QStringLiteral("the joining buffer holds text");
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    if (clipboard.hasText && (!held || held->text() != clipboard.text))
        return QStringLiteral("the clipboard holds %1, not %2")
            .arg(visible(held ? held->text() : QString()), visible(clipboard.text));
    return {};
}

// A file holds what the model says; one just written also reads back as the same text and bytes.
QString TestSoak::brokenFile(const QString &path) const {
    const QFileInfo info(path);
    if (!files.contains(path))
        return info.exists() ? QStringLiteral("%1 exists").arg(path) : QString();
    const QByteArray expected = files.value(path);
    if (!info.isFile())
        return QStringLiteral("%1 is missing").arg(path);
    if (::access(nativePath(path).constData(), R_OK) != 0)
        return {};
    const QByteArray actual = bytesOf(path);
    if (actual != expected)
        return QStringLiteral("%1 holds other bytes %2").arg(path, difference(actual, expected));
    const EditorTextFile::ReadResult read = EditorTextFile::read(path, CodePage::system());
    if (!read.failure.isEmpty() || read.bytes != afterReadingRules(actual))
        return QStringLiteral("%1 reads back as %2 (%3)")
            .arg(path, QString::fromLatin1(read.bytes.toHex(' ')), read.failure);
    Pane reopened;
    reopened.setBytes(read.bytes);
    if (reopened.bytes() != read.bytes || textOf(&reopened) != decoded(read.bytes).units)
        return QStringLiteral("%1 reopens as %2, giving %3")
            .arg(path, visible(textOf(&reopened)),
                 QString::fromLatin1(reopened.bytes().toHex(' ')));
    return {};
}

// No file the model does not know of, such as a half-written one left behind.
QString TestSoak::brokenFolder() const {
    QDirIterator entries(folder.path(), QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (!files.contains(path))
            return QStringLiteral("an unknown file %1").arg(path);
    }
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        if (QString broken = brokenFile(file.key()); !broken.isEmpty())
            return broken;
    return {};
}

void TestSoak::randomCommandsKeepEveryPaneAndFileRight() {
    const unsigned seed = fromEnvironment("DUALPAD_SOAK_SEED", defaultSeed);
    const int steps = fromEnvironment("DUALPAD_SOAK_STEPS", defaultSteps);
    random.seed(seed);
    // Exit closes the window, and the run goes on with a new one.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::clipboard()->clear();
    openWindow();
    QStringList recent;
    for (int step = 1; step <= steps; ++step) {
        forgetStep();
        // As a window manager gives the window the focus again after a box or dialog closes.
        if (!editor->window().isActiveWindow()) {
            editor->window().activateWindow();
            QCoreApplication::processEvents();
            if (!editor->window().isActiveWindow())
                (void)QTest::qWaitForWindowActive(&editor->window());
        }
        recent << takeStep();
        if (recent.size() > 12)
            recent.removeFirst();
        QString broken = brokenInvariant();
        if (broken.isEmpty() && (step % 100 == 0 || step == steps))
            broken = brokenFolder();
        if (!broken.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3\nlast steps:\n  %4")
                                 .arg(seed)
                                 .arg(step)
                                 .arg(broken, recent.join("\n  "))));
        reached.modals += int(expectedModals.size());
        if (windowCloses) {
            openWindow();
            ++reached.windows;
        }
    }
    qInfo("seed %u, %d steps: %d boxes and dialogs, %d files saved, %d loaded, %d failures "
          "shown, %d undos, %d windows",
          seed, steps, reached.modals, reached.saved, reached.loads, reached.failures,
          reached.undos, reached.windows);
    // The default run is meant to go through every kind of outcome; say so if a change has made
    // it stop doing so.
    if (seed == defaultSeed && steps == defaultSteps) {
        QVERIFY(reached.saved > 0);
        QVERIFY(reached.loads > 0);
        QVERIFY(reached.failures > 0);
        QVERIFY(reached.undos > 0);
        QVERIFY(reached.windows > 1);
    }
}

DUALPAD_TEST_MAIN(TestSoak)
#include "test_soak.moc"
