#include "Unit1.h"

#include "BattleEnd.h"
#include "DrawTable.h"
#include "HpNumber.h"
#include "OpponentMove.h"
#include "OuterBoundsKeeper.h"
#include "RandomSource.h"
#include "SlotTable.h"
#include "TaskbarEntry.h"

#include <QImageReader>

namespace {

// Reads a picture of the program's resources in the format it is stored in. Left to guess
// from the name, Qt loads every image plugin to ask whether it reads the format.
QPixmap resourcePicture(const QString &path, const char *format) {
    QImageReader reader(path, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QFont windowFont() {
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    // The stand-in face holds every character the window shows. Without merging, Qt does
    // not look up a fallback font for each script (kana, kanji, Latin) of every size, a
    // fifth of the program's start-up.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

struct FontRule {
    const char *control;
    int pixelSize;
    bool bold;
    bool italic;
};

constexpr FontRule ownFonts[] = {
    {"Label1", 13, true, false},
    {"Label2", 13, true, false},
    {"action", 24, true, false},
    {"theend", 19, true, true},
};

} // namespace

TForm1::TForm1(RandomSource &random, QWidget *parent)
    : QWidget(parent)
    , omega(new QTimer(this))
    , random(random) {
    // The pictures live in a static library, whose resources the linker would otherwise drop.
    Q_INIT_RESOURCE(spellduel);
    // Set before the controls exist, so that they change face once, when they join the
    // window, and are not laid out again in it afterwards.
    setFont(windowFont());
    setupUi(this);
    omega->setObjectName(QStringLiteral("omega"));
    omega->setInterval(100);
    applyLook();
    connectHandlers();
    focusFirstTabStop();
    FormCreate();
}

void TForm1::applyLook() {
    // The window's size is its outer size, frame included; uic gives it the size but not the
    // place, which the definition keeps as outerPosition.
    new OuterBoundsKeeper(this, QRect(property("outerPosition").toPoint(), size()));
    new TaskbarEntry(this);
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setWindowIcon(resourcePicture(QStringLiteral(":/spellduel/spellduel.png"), "png"));
    iruiru->setPixmap(resourcePicture(QStringLiteral(":/spellduel/opponent.bmp"), "bmp"));
    for (const FontRule &rule : ownFonts) {
        QFont font = windowFont();
        font.setPixelSize(rule.pixelSize);
        font.setBold(rule.bold);
        font.setItalic(rule.italic);
        findChild<QWidget *>(QLatin1String(rule.control))->setFont(font);
    }
    // The designed sizes fit the window's own face; a stand-in face may need more room.
    for (QLabel *label : {Label1, Label2, k})
        label->resize(label->sizeHint());
}

void TForm1::connectHandlers() {
    connect(mahou, &QPushButton::clicked, this, &TForm1::mahouClick);
    connect(gattai1, &QPushButton::clicked, this, &TForm1::gattai1Click);
    connect(gattai2, &QPushButton::clicked, this, &TForm1::gattai2Click);
    connect(gattai3, &QPushButton::clicked, this, &TForm1::gattai3Click);
    connect(gattai4, &QPushButton::clicked, this, &TForm1::gattai4Click);
    connect(gattai5, &QPushButton::clicked, this, &TForm1::gattai5Click);
    connect(gattai6, &QPushButton::clicked, this, &TForm1::gattai6Click);
    connect(gattai7, &QPushButton::clicked, this, &TForm1::gattai7Click);
    connect(theend, &QPushButton::clicked, this, &TForm1::theendClick);
    connect(action, &QPushButton::clicked, this, &TForm1::actionClick);
    connect(omega, &QTimer::timeout, this, &TForm1::omegaTimer);
}

// The window opens with the focus on the first tab stop of the tab order.
void TForm1::focusFirstTabStop() {
    for (QWidget *widget = nextInFocusChain(); widget != this;
         widget = widget->nextInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) &&
            widget->isEnabled()) {
            widget->setFocus();
            return;
        }
    }
}

void TForm1::FormCreate() {
    random.seedFromClock();
}

void TForm1::mahouClick() {
    QList<int> drawn;
    for (int draw = 0; draw < drawsPerPress; ++draw)
        drawn.append(random.below(drawBound));
    const QStringList basicSlots = basicSlotNames();
    for (int index = 0; index < basicSlots.size(); ++index) {
        QRadioButton *slot = option(basicSlots.at(index));
        if (slot->text().isEmpty())
            slot->setText(drawnSpell(drawn.at(index)));
    }
}

void TForm1::actionClick() {
    playOpponentMove();
    omae1->setText(idleLine());
    omae2->clear();
    if (kougeki->isChecked())
        playAttack();
    castCheckedSlot();
    endBattleIfOver();
    clearFusedSlots();
}

QRadioButton *TForm1::option(const QString &name) const {
    return client->findChild<QRadioButton *>(name, Qt::FindDirectChildrenOnly);
}

QLineEdit *TForm1::hpField(HpTarget target) const {
    return target == HpTarget::Player ? omaehp : iruhp;
}

void TForm1::changeHp(HpTarget target, int change) {
    QLineEdit *field = hpField(target);
    field->setText(changedNumber(field->text(), change));
}

void TForm1::playOpponentMove() {
    const int roll = random.below(opponentRollBound);
    const OpponentMove move = opponentMove(roll, readNumber(iruhp->text()));
    iru1->setText(move.firstLine);
    iru2->setText(move.secondLine);
    if (move.hpChange != 0)
        changeHp(move.target, move.hpChange);
}

void TForm1::playAttack() {
    changeHp(plainAttack().target, plainAttack().hpChange);
    omae1->setText(plainAttack().firstLine);
    omae2->setText(plainAttack().secondLine);
    for (const QString &name : basicSlotNames())
        option(name)->setText(QString());
    emptyThenHide(fusedSlotNames(SlotGroup::Pair));
    emptyThenHide(fusedSlotNames(SlotGroup::Triple));
}

void TForm1::castCheckedSlot() {
    for (const SlotRule &rule : slotsInCastOrder()) {
        QRadioButton *slot = option(rule.name);
        if (!slot->isChecked())
            continue;
        if (const std::optional<Spell> spell = findSpell(rule.group, slot->text()))
            cast(*spell);
        for (const QString &covered : rule.coveredBasicSlots)
            option(covered)->setText(QString());
    }
}

void TForm1::cast(const Spell &spell) {
    changeHp(spell.target, spell.hpChange);
    omae1->setText(spell.firstLine);
    omae2->setText(spell.secondLine);
    if (spell.startsFinale)
        startFinale();
}

void TForm1::startFinale() {
    // QTimer::start() would restart a running timer; a running animation must go on as it is.
    if (!omega->isActive())
        omega->start();
    en->show();
}

void TForm1::endBattleIfOver() {
    if (readNumber(iruhp->text()) < lowestLivingHp) {
        katinuki->setText(changedNumber(katinuki->text(), 1));
        const qint32 streak = readNumber(katinuki->text());
        announceBattleEnd(winMessage(streak));
        iruhp->setText(numberText(opponentHpAfterWin(streak)));
        omaehp->setText(numberText(startingHp));
        clearMessageLines();
    }
    if (readNumber(omaehp->text()) < lowestLivingHp) {
        katinuki->setText(numberText(0));
        announceBattleEnd(lossMessage());
        iruhp->setText(numberText(startingHp));
        omaehp->setText(numberText(startingHp));
        clearMessageLines();
    }
}

void TForm1::clearMessageLines() {
    for (QLineEdit *line : {omae1, omae2, iru1, iru2})
        line->clear();
}

void TForm1::clearFusedSlots() {
    emptyThenHide(fusedSlotNames(SlotGroup::Pair) + fusedSlotNames(SlotGroup::Triple));
    emptyThenHide(fusedSlotNames(SlotGroup::Final));
}

// All the slots are emptied first, then all are hidden.
void TForm1::emptyThenHide(const QStringList &slotNames) {
    for (const QString &name : slotNames)
        option(name)->setText(QString());
    for (const QString &name : slotNames)
        option(name)->hide();
}
