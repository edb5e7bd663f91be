#pragma once
// One QApplication for a whole Qt test suite, with a fixed style and font so that pixel
// positions and text widths are the same on every machine. A suite registers it once:
//   [[maybe_unused]] const auto* env = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment);

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() != nullptr) return;
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(12);
        QApplication::setFont(font);
    }
    void TearDown() override {
        delete app;
        app = nullptr;
    }

private:
    int argc = 1;
    char name[16] = "gui_tests";
    char* argv[2] = {name, nullptr};
    QApplication* app = nullptr;
};
