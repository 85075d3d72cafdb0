// The desktop's message box asks its question with Yes and No; only Yes says
// yes, and Enter alone answers No.
#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace brivana;

namespace {

// A QApplication is needed for the widget-based box and lives only for this test.
TEST(QtMessageBox, AskTakesYesOnlyFromTheYesButton) {
    int argc = 1;
    char name[] = "message_box_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    struct Case {
        const char* label;
        std::function<void(QMessageBox&)> answer;
        bool yes;
    };
    // Enter and Escape are both expected to give No, so the default button and the escape button
    // are No.
    const Case cases[] = {
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
        {"No", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, false},
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString shown, title;
        Qt::TextFormat format = Qt::AutoText;
        // The zero-delay timer fires once ask() has entered the box's modal loop; it records what
        // the box shows and answers it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            shown = box->text();
            title = box->windowTitle();
            format = box->textFormat();
            c.answer(*box);
        });
        // ask() blocks until one of the answers above closes the box.
        QtMessageBox messages;
        EXPECT_EQ(messages.ask("Put <b>Brivana.mdb</b> aside?", "Brivanet"), c.yes);
        EXPECT_EQ(shown, "Put <b>Brivana.mdb</b> aside?");
        EXPECT_EQ(title, "Brivanet");
        // Plain text, so the markup in the question is shown as it stands and not rendered.
        EXPECT_EQ(format, Qt::PlainText); // a file name is shown as it is
    }
}

} // namespace
