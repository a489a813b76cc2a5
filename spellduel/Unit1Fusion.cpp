#include "Unit1.h"

#include "Finale.h"
#include "Fusion.h"

namespace {

// What the fusion rules may do to an option of the window: nothing that reads it back, and
// nothing that touches its checked state.
class OptionSlot : public FusionSlot {
public:
    explicit OptionSlot(QRadioButton &option)
        : option(option) {}
    void setCaption(const QString &caption) override { option.setText(caption); }
    void show() override { option.show(); }
    void hide() override { option.hide(); }

private:
    QRadioButton &option;
};

void fuse(const FusionRules &rules, std::initializer_list<const QRadioButton *> inputs,
          QRadioButton *slot) {
    QStringList captions;
    for (const QRadioButton *input : inputs)
        captions << input->text();
    OptionSlot written(*slot);
    applyFusionRules(rules, captions, written);
}

} // namespace

void TForm1::gattai1Click() {
    fuse(pairFusionRules(), {waza1, waza2}, ra1);
}

void TForm1::gattai2Click() {
    fuse(pairFusionRules(), {waza2, waza3}, ra2);
}

void TForm1::gattai3Click() {
    fuse(pairFusionRules(), {waza3, waza4}, ra3);
}

void TForm1::gattai4Click() {
    fuse(pairFusionRules(), {waza4, waza5}, ra4);
}

void TForm1::gattai5Click() {
    fuse(tripleFusionRules(), {waza1, waza2, waza3}, ga1);
}

void TForm1::gattai6Click() {
    fuse(tripleFusionRules(), {waza2, waza3, waza4}, ga2);
}

void TForm1::gattai7Click() {
    fuse(tripleFusionRules(), {waza3, waza4, waza5}, ga3);
}

void TForm1::theendClick() {
    fuse(finalFusionRules(), {waza1, waza2, waza3, waza4, waza5}, theend1);
}

void TForm1::omegaTimer() {
    const QRect circle = en->geometry();
    const FinaleTick tick = finaleTick({circle.x(), circle.y(), circle.width(), circle.height()});
    if (tick.stops) {
        omega->stop();
        en->hide();
    }
    en->setGeometry(tick.bounds.left, tick.bounds.top, tick.bounds.width, tick.bounds.height);
}
