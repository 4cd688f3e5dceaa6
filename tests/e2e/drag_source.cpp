// A small drag source for the end-to-end tests: a window "karvo drag source" that starts a drag
// of the files given on its command line when the mouse is pressed on it, as a file manager
// does (text/uri-list over XDND).
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class Source : public QLabel {
  public:
    explicit Source(QList<QUrl> urls) : QLabel(QStringLiteral("drag me")), m_urls(std::move(urls)) {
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
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        // What the target did, for the test's log.
        qInfo("drop %s", done == Qt::CopyAction ? "copied" : "refused");
    }

  private:
    QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i]));
    Source source(urls);
    source.move(1200, 100);
    source.show();
    return QApplication::exec();
}
