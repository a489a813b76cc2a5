#pragma once

#include "BattleEndBox.h"
#include "SpellCatalogue.h"
#include "ui_Unit1.h"

#include <functional>
#include <QTimer>
#include <QWidget>

class RandomSource;

// The battle window. The whole game state lives in its controls; every handler reads them,
// asks the rules core and writes them back.
class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(RandomSource &random, QWidget *parent = nullptr);

    // How the end of a battle is announced and waited for; the real box unless replaced.
    std::function<void(const QString &text)> announceBattleEnd = showBattleEndBox;

private:
    // Start-up and drawing (Unit1.cpp).
    void FormCreate();
    void mahouClick();

    // The turn and the end of a battle (Unit1.cpp).
    void actionClick();

    // Fusion (Unit1Fusion.cpp).
    void gattai1Click();
    void gattai2Click();
    void gattai3Click();
    void gattai4Click();
    void gattai5Click();
    void gattai6Click();
    void gattai7Click();
    void theendClick();

    // The finale (Unit1Fusion.cpp).
    void omegaTimer();

    // Building the window from its definition.
    void applyLook();
    void connectHandlers();
    void focusFirstTabStop();

    // The controls the rules name.
    QRadioButton *option(const QString &name) const;
    QLineEdit *hpField(HpTarget target) const;
    void changeHp(HpTarget target, int change);

    // The steps of a turn, in the order it takes them.
    void playOpponentMove();
    void playAttack();
    void castCheckedSlot();
    void cast(const Spell &spell);
    void startFinale();
    void endBattleIfOver();
    void clearMessageLines();
    void clearFusedSlots();
    void emptyThenHide(const QStringList &slotNames);

    // The step every fusion handler takes.
    void fuse(const QPushButton *button);

    // The finale's timer, which a form definition cannot hold.
    QTimer *omega;
    RandomSource &random;
};
