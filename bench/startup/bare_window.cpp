// The baseline of the start-up benchmark: a bare window with the controls porlak's window
// has (a drive box, two lists, a text box and four radio items), built from the same Qt
// and laid out as porlak lays them out, doing nothing else.
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(737, 460);
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    (new QComboBox(client))->setGeometry(8, 8, 145, 18);
    (new QListView(client))->setGeometry(8, 32, 145, 97);
    (new QListView(client))->setGeometry(8, 136, 145, 249);
    (new QPlainTextEdit(QStringLiteral("Memo_main"), client))->setGeometry(168, 8, 385, 433);
    int top = 8;
    for (const auto& caption : QStringList{"1", "2", "3", "4"}) {
        (new QRadioButton(caption, client))->setGeometry(576, top, 32, 20);
        top += 24;
    }
    window.show();
    return application.exec();
}
