/*
 * Builds header controls that stand alone over a model without rows, and lets one section absorb
 * the changes of a header's width. VXStretchWithHeader attaches an event filter that reads the
 * section's current width at once, so the section must exist by then, as it does after
 * VXMakeHeader. From then on the filter follows both the header's resize events and the section's
 * own size changes.
 */
#include "VXHeader.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

QHeaderView* VXMakeHeader(const QString& name, const QList<TVXSectionDef>& sections,
                          QWidget* parent) {
    auto* header = new QHeaderView(Qt::Horizontal, parent);
    header->setObjectName(name);
    // Parented to the header because setModel does not take ownership; the two are deleted
    // together.
    auto* model = new QStandardItemModel(0, int(sections.size()), header);
    for (int i = 0; i < sections.size(); ++i) {
        auto* item = new QStandardItem(QString::fromUtf8(sections[i].Text));
        item->setTextAlignment(sections[i].Align | Qt::AlignVCenter);
        model->setHorizontalHeaderItem(i, item);
    }
    // Sections exist only once the model is set, so the resize modes and widths come after it.
    header->setModel(model);
    header->setFixedHeight(VXHeaderHeight);
    header->setMinimumSectionSize(0);
    header->setHighlightSections(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    for (int i = 0; i < sections.size(); ++i) {
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        header->resizeSection(i, sections[i].Width);
    }
    return header;
}

namespace {

// Owned by the header it watches, so it needs no deleting. FWidth is the width the section is due,
// which may fall below MinWidth or even zero; FResizing marks size changes made here, which must
// not overwrite it.
class TVXHeaderStretch : public QObject {
public:
    TVXHeaderStretch(QHeaderView* header, int section)
        : QObject(header), FHeader(header), FSection(section) {
        header->installEventFilter(this);
        connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == FSection && !FResizing) FWidth = size; // the user's, or restored
        });
        FWidth = header->sectionSize(section);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FHeader && event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            int delta = resize->size().width() - resize->oldSize().width();
            // With 300 pixels of header and sections totalling 220, the section gains 80; sections
            // already too wide give 0.
            if (!resize->oldSize().isValid() || resize->oldSize().width() <= 0) {
                // First shown: the section fills what the others leave.
                delta = std::max(0, resize->size().width() - FHeader->length());
            }
            // For example, FWidth 100 and a header narrowed by 150 give -50, shown as 20; widening
            // by 150 brings back 100.
            if (delta != 0) {
                // Kept apart from the section's size, so that a window made very narrow and wide
                // again gives the section back exactly what it had.
                FWidth += delta;
                FResizing = true;
                FHeader->resizeSection(FSection, std::max(MinWidth, FWidth));
                FResizing = false;
            }
        }
        // The event is only observed: the header still has to handle its own resize.
        return false;
    }

private:
    static constexpr int MinWidth = 20;
    QHeaderView* FHeader;
    const int FSection;
    int FWidth = 0;
    bool FResizing = false;
};

} // namespace

void VXStretchWithHeader(QHeaderView* header, int section) {
    new TVXHeaderStretch(header, section);
}

void VXStackLayout(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}
