#include "Unit1.h"

#include "Finale.h"
#include "Fusion.h"
#include "SlotTable.h"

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

} // namespace

void TForm1::gattai1Click() {
    fuse(gattai1);
}

void TForm1::gattai2Click() {
    fuse(gattai2);
}

void TForm1::gattai3Click() {
    fuse(gattai3);
}

void TForm1::gattai4Click() {
    fuse(gattai4);
}

void TForm1::gattai5Click() {
    fuse(gattai5);
}

void TForm1::gattai6Click() {
    fuse(gattai6);
}

void TForm1::gattai7Click() {
    fuse(gattai7);
}

void TForm1::theendClick() {
    fuse(theend);
}

// Fuses the basic slots of the button's fusion site into its slot.
void TForm1::fuse(const QPushButton *button) {
    const FusionSite &site = fusionSite(button->objectName());
    QStringList captions;
    for (const QString &input : site.inputs)
        captions << option(input)->text();
    OptionSlot written(*option(site.slot));
    applyFusionRules(fusionRules(site.group), captions, written);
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
