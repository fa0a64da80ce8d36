// The demo project opens in the main window as a first run shows it.
#include "UiSupport.h"
#include "VXDemo.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DemoWindow : public ::testing::Test, public TMainWindowFixture {};

TEST_F(DemoWindow, OpensWithItsPicturesComposed) {
    const QString project = MakeDemoProject(Dir.filePath(QStringLiteral("demo")));
    TFormMain& form = Start({project});
    form.show();
    EXPECT_TRUE(form.windowTitle().endsWith(QStringLiteral("demo.kvt")));
    auto* view = form.findChild<QWidget*>(QStringLiteral("PaintBoxView"));
    ASSERT_NE(view, nullptr);

    const QImage sky = QImage(Dir.filePath(QStringLiteral("demo/sky.jpg")));
    const QPoint besideRoof(32, 112); // the house's key colour there
    QImage shown;
    // A picture pixel is a square of device pixels when the screen is scaled.
    const auto at = [&](int x, int y) {
        const int scale = qRound(shown.devicePixelRatio());
        return shown.pixel(x * scale, y * scale);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        shown = view->grab().toImage();
        return at(5, 5) == sky.pixel(5, 5);
    }));
    EXPECT_EQ(at(besideRoof.x(), besideRoof.y()), sky.pixel(besideRoof));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_NE(at(x, y) & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
}

} // namespace
