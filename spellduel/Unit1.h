#pragma once

#include "BattleEndBox.h"
#include "SpellCatalogue.h"
#include "ui_Unit1.h"

#include <functional>
#include <QTimer>
#include <QWidget>

class RandomSource;

// The battle window. The whole game state lives in its controls.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(RandomSource &random, QWidget *parent = nullptr);

    // How the end of a battle is announced and waited for; the real box unless replaced.
    std::function<void(const QString &text)> announceBattleEnd = showBattleEndBox;

    QTimer *omega;

public slots:
    void mahouClick();
    void FormCreate();
    void gattai1Click();
    void gattai2Click();
    void gattai5Click();
    void actionClick();
    void gattai3Click();
    void gattai4Click();
    void gattai6Click();
    void gattai7Click();
    void theendClick();
    void omegaTimer();

private:
    void applyLook();
    void connectHandlers();
    void focusFirstTabStop();

    QRadioButton *option(const QString &name) const;
    QLineEdit *hpField(HpTarget target) const;
    void changeHp(HpTarget target, int change);

    void playOpponentMove();
    void playAttack();
    void castCheckedSlot();
    void cast(const Spell &spell);
    void startFinale();
    void endBattleIfOver();
    void clearMessageLines();
    void clearFusedSlots();
    void emptyThenHide(const QStringList &slotNames);
    void fuse(const QPushButton *button);

    RandomSource &random;
};
