// The yardstick for the application's start and memory: the least a Qt Widgets program must
// do to show a window of the popup's size. It prints the same line the application prints
// when BRINDLECOT_REPORT_FIRST_PAINT is set, once its window has first been painted, and then
// idles until it is killed.

#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget {
public:
    BareWindow() { resize(470, 560); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (m_reported)
            return;
        m_reported = true;
        // After this turn of the event loop the painted frame has been flushed.
        QTimer::singleShot(0, this, [] {
            std::fputs("brindlecot: first rows painted\n", stdout);
            std::fflush(stdout);
        });
    }

private:
    bool m_reported = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    BareWindow window;
    window.show();
    return application.exec();
}
