#include <QApplication>
#include <QMessageBox>

#include <clocale>
#include <csignal>
#include <exception>

#include "ui/application.h"
#include "ui/dialog_host.h"

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // QApplication has set the C library's locale from the environment. The
    // core prints and reads numbers with printf and scanf formats ("%f", "%G",
    // "%g" in commands, listings and parameter files); under a locale with a
    // decimal comma they would write "2,000000" into DIZODIRU lines that the
    // decoder then reads as 2, and listings that differ from the files'.
    std::setlocale(LC_NUMERIC, "C");
    // A file-size limit must end as a write failure of the job, shown and
    // cleaned up, not kill the program with its outputs half written.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication::setApplicationName("KORVAw File Translator");
    try {
        kvw::ui::QtDialogHost host;
        kvw::ui::Application application(host, kvw::ui::PrimaryScreenMetrics());
        application.Start();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, "KORVAw File Translator", QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
