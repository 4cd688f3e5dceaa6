// SPDX-License-Identifier: MIT
// A small drag source for the end-to-end tests: a window "karvo drag source" that starts a drag
// of the files given on its command line when the mouse is pressed on it, as a file manager
// does (text/uri-list over XDND). It offers copy and move; with --move it proposes a move, as a
// file manager does while Shift is held.
//
// It prints "drop copied" (moved, linked, refused) with what the target took, and then
// "drop finished" once the target has said it is done with the drop (XdndFinished): until then
// the target may still ask for the data, so a test ends this program only after that line.
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

const char* actionName(Qt::DropAction action) {
    switch (action) {
        case Qt::CopyAction:
            return "copied";
        case Qt::MoveAction:
            return "moved";
        case Qt::LinkAction:
            return "linked";
        default:
            return "refused";
    }
}

class Source : public QLabel {
  public:
    Source(QList<QUrl> urls, Qt::DropAction proposed)
        : QLabel(QStringLiteral("drag me")), m_urls(std::move(urls)), m_proposed(proposed) {
        setWindowTitle(QStringLiteral("karvo drag source"));
        setAlignment(Qt::AlignCenter);
        resize(200, 120);
    }

  protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        // The X11 platform keeps the drag, and answers the target's requests for its data,
        // until the target's XdndFinished (or a refusal); then it deletes it.
        connect(drag, &QObject::destroyed, [] { qInfo("drop finished"); });
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, m_proposed);
        qInfo("drop %s", actionName(done));
    }

  private:
    QList<QUrl> m_urls;
    Qt::DropAction m_proposed;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    Qt::DropAction proposed = Qt::CopyAction;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--move")) {
            proposed = Qt::MoveAction;
        } else {
            urls << QUrl::fromLocalFile(arg);
        }
    }
    Source source(urls, proposed);
    source.move(1200, 100);
    source.show();
    return QApplication::exec();
}
