// The export's options dialog: the canvas, the background and the JPEG quality.
#include "VXConst.h"
#include "VXPrompt.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// A QColor built from a QRgb ignores the alpha byte, so the swatch is opaque whatever the value
// carries.
void ShowSwatch(QPushButton* button, QRgb colour) {
    QPixmap swatch(16, 16);
    swatch.fill(QColor(colour));
    button->setIcon(QIcon(swatch));
}

} // namespace

// The controls are filled from `options`, the dialog runs modally, and the choices are written
// back only after OK. On Cancel or a closed window it returns false with `options` untouched, so
// the caller's values survive.
bool TVXQtPrompts::ExportOptions(TVXExportOptions& options) {
    QDialog dlg(Owner());
    dlg.setWindowTitle(rsExportOptionsTitle);
    auto* layout = new QVBoxLayout(&dlg);

    auto* canvasBox = new QGroupBox(rsExportCanvasGroup, &dlg);
    auto* canvasGrid = new QGridLayout(canvasBox);
    auto* origin = new QRadioButton(rsExportCanvasOrigin, canvasBox);
    auto* bounds = new QRadioButton(rsExportCanvasBounds, canvasBox);
    auto* fixed = new QRadioButton(rsExportCanvasFixed, canvasBox);
    auto* width = new QSpinBox(canvasBox);
    auto* height = new QSpinBox(canvasBox);
    for (QSpinBox* side : {width, height})
        side->setRange(1, int(VXMaxCanvasSide));
    // Zero or a negative size counts as not set and shows 1920 x 1080. A larger one is cut to
    // VXMaxCanvasSide before the conversion to int, so that it cannot overflow there.
    width->setValue(options.FixedWidth > 0 ? int(std::min(options.FixedWidth, VXMaxCanvasSide))
                                           : 1920);
    height->setValue(options.FixedHeight > 0 ? int(std::min(options.FixedHeight, VXMaxCanvasSide))
                                             : 1080);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(width);
    sizeRow->addWidget(new QLabel(rsExportSizeTimes, canvasBox));
    sizeRow->addWidget(height);
    sizeRow->addStretch();
    canvasGrid->addWidget(origin, 0, 0, 1, 2);
    canvasGrid->addWidget(bounds, 1, 0, 1, 2);
    canvasGrid->addWidget(fixed, 2, 0);
    canvasGrid->addLayout(sizeRow, 2, 1);
    (options.Canvas == TVXCanvasMode::Bounds  ? bounds
     : options.Canvas == TVXCanvasMode::Fixed ? fixed
                                              : origin)
        ->setChecked(true);
    // The lambda copies the pointers, not the states, so each call reads the radio button afresh.
    const auto sizeEnabled = [=] {
        width->setEnabled(fixed->isChecked());
        height->setEnabled(fixed->isChecked());
    };
    // Called once by hand: the initial setChecked came before the connection, so its signal did
    // not reach this lambda.
    sizeEnabled();
    // One connection is enough. Radio buttons with the same parent exclude each other, so picking
    // another mode unchecks `fixed` and toggles it as well.
    QObject::connect(fixed, &QRadioButton::toggled, &dlg, sizeEnabled);
    layout->addWidget(canvasBox);

    // The separate group box also keeps these radio buttons from excluding the canvas ones.
    auto* backBox = new QGroupBox(rsExportBackgroundGroup, &dlg);
    auto* backGrid = new QGridLayout(backBox);
    auto* transparent = new QRadioButton(rsExportTransparent, backBox);
    auto* coloured = new QRadioButton(rsExportColour, backBox);
    auto* choose = new QPushButton(rsExportChooseColour, backBox);
    QRgb colour = options.Background.value_or(qRgb(255, 255, 255));
    ShowSwatch(choose, colour);
    (options.Background ? coloured : transparent)->setChecked(true);
    choose->setEnabled(coloured->isChecked());
    QObject::connect(coloured, &QRadioButton::toggled, choose, &QPushButton::setEnabled);
    // Capturing by reference holds because exec() below runs inside this function, so the locals
    // outlive every click. A cancelled colour picker returns an invalid colour, and the earlier
    // one stays.
    QObject::connect(choose, &QPushButton::clicked, &dlg, [&] {
        const QColor picked = QColorDialog::getColor(QColor(colour), &dlg);
        if (!picked.isValid()) return;
        colour = picked.rgb();
        ShowSwatch(choose, colour);
    });
    backGrid->addWidget(transparent, 0, 0, 1, 2);
    backGrid->addWidget(coloured, 1, 0);
    backGrid->addWidget(choose, 1, 1, Qt::AlignLeft);
    layout->addWidget(backBox);

    // Stays null for formats other than JPEG; the write-back at the end tests it and then leaves
    // Quality alone.
    QSpinBox* quality = nullptr;
    if (options.Format == TVXExportFormat::Jpeg) {
        auto* row = new QHBoxLayout;
        quality = new QSpinBox(&dlg);
        quality->setRange(1, 100);
        quality->setValue(std::clamp(options.Quality, 1, 100));
        row->addWidget(new QLabel(rsExportQuality, &dlg));
        row->addWidget(quality);
        row->addStretch();
        layout->addLayout(row);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;

    // Origin is the fallback when neither of the other two is checked.
    options.Canvas = bounds->isChecked()  ? TVXCanvasMode::Bounds
                     : fixed->isChecked() ? TVXCanvasMode::Fixed
                                          : TVXCanvasMode::Origin;
    // Stored in every canvas mode, since a disabled spin box keeps its value: a width of 0 that
    // came in leaves as 1920 even with Origin chosen.
    options.FixedWidth = width->value();
    options.FixedHeight = height->value();
    // With transparent chosen the picked colour is dropped, and an empty Background starts from
    // white at the next opening.
    if (coloured->isChecked())
        options.Background = colour;
    else
        options.Background.reset();
    if (quality) options.Quality = quality->value();
    return true;
}
