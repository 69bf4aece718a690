// A drag source on the Linux side for the window tests: a small window at
// X Y that starts a drag of the given files (text/uri-list) when the mouse is
// pressed and moved over it, and prints what the drop target answered:
// "dropped" when the files were taken, "refused" when not.
//
//   harvola-dragsource [--linger] X Y FILE...
//
// A target that is busy answers nothing until it is done, so the drag ends
// "refused"; the drop was sent all the same. With --linger the source stays
// until it is killed, and gives the target the files when it asks later.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <string>

namespace {

class DragSource : public QWidget {
public:
    DragSource(QList<QUrl> urls, bool linger) : urls_(std::move(urls)), linger_(linger) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || started_) return;
        if ((event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) return;
        started_ = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::IgnoreAction ? "refused" : "dropped");
        std::fflush(stdout);
        if (!linger_) QApplication::quit();
    }

    void showEvent(QShowEvent*) override {
        std::printf("ready\n");
        std::fflush(stdout);
    }

private:
    QList<QUrl> urls_;
    bool linger_;
    QPoint pressedAt_;
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool linger = argc > 1 && std::string(argv[1]) == "--linger";
    char** args = argv + (linger ? 1 : 0);
    const int count = argc - (linger ? 1 : 0);
    if (count < 4) {
        std::fprintf(stderr, "usage: harvola-dragsource [--linger] X Y FILE...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < count; ++i) urls.append(QUrl::fromLocalFile(QString::fromLocal8Bit(args[i])));
    DragSource source(urls, linger);
    source.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    source.setGeometry(std::atoi(args[1]), std::atoi(args[2]), 120, 80);
    source.setStyleSheet("background: orange");
    source.show();
    return app.exec();
}
