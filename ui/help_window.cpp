/*
 * Shows help in four read-only tabs, prints them, and opens the complete HTML help. The formats
 * and versions texts are set once at construction. The general and macro texts are read again from
 * the main window on every showing, and the first tab is selected. HTML help first goes to the
 * host's URL opener, with a separate text browser as fallback.
 */
#include "ui/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/dialog_host.h"
#include "ui/main_window.h"
#include "ui/program_texts.h"
#include "ui/widget_helpers.h"
#include "ui/widget_names.h"

namespace kvw::ui {
namespace {

// Adds a read-only, non-wrapping text tab: caption is the tab label, name its object name.
QPlainTextEdit* Page(QTabWidget* pages, const QString& caption, const char* name) {
    auto* text = new QPlainTextEdit(pages);
    text->setObjectName(name);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    pages->addTab(text, caption);
    return text;
}

}  // namespace

HelpWindow::HelpWindow(Windows& windows) : KvwDialog(windows, "THelp", "Help", {581, 407}) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeTitle(this, "KORVAw FT Help", Qt::darkBlue));
    pages_ = new QTabWidget(this);
    pages_->setObjectName(widget::text_windows::kHelpPages);
    general_ = Page(pages_, "General", "GeneralText");
    macros_ = Page(pages_, "Macros", "MacrosText");
    formats_ = Page(pages_, "Formats", "FormatsText");
    versions_ = Page(pages_, "Versions and bugs", "VersionsText");
    formats_->setPlainText(Lines(FormatsHelpLines()));
    versions_->setPlainText(Lines(VersionsHelpLines()));
    layout->addWidget(pages_, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* quit = MakeButton(this, "&Quit", "QuitButton");
    QPushButton* print = MakeButton(this, "&Print Help", "PrintButton");
    QPushButton* html = MakeButton(this, "complete HTML &help", "HtmlHelpButton");
    buttons->addWidget(quit);
    buttons->addWidget(print);
    buttons->addWidget(html);
    layout->addLayout(buttons);
    connect(quit, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, &HelpWindow::PrintHelp);
    connect(html, &QPushButton::clicked, this, &HelpWindow::OpenHtmlHelp);

    // A separate top-level window owned by the dialog, hidden until OpenHtmlHelp needs it as the
    // fallback.
    viewer_ = new QTextBrowser(this);
    viewer_->setObjectName("HelpViewer");
    viewer_->setWindowFlag(Qt::Window);
    viewer_->setWindowTitle("KVwFT  HTML help");
    viewer_->hide();
}

void HelpWindow::FormShow() {
    general_->setPlainText(windows_.main->PresentationText());
    macros_->setPlainText(windows_.main->MacroInstructionsText());
    // Every showing opens on the General tab.
    pages_->setCurrentIndex(0);
}

void HelpWindow::PrintHelp() {
    std::vector<PrintDocument> documents;
    int n = 0;
    for (QPlainTextEdit* page : {general_, macros_, formats_, versions_}) {
        // Each tab becomes one print document, numbered 1 to 4 in tab order.
        documents.push_back({QString("KVwFT Help print #%1").arg(++n), page->toPlainText(), true});
    }
    (void)Host().Print(this, documents);
}

QUrl HelpWindow::HtmlHelpUrl() {
    const QString appDir = QCoreApplication::applicationDirPath();
    // Searched in this order: the current directory, the program's directory, then share/kvwft
    // beside it; the canonical path of the first regular file is returned.
    const QStringList candidates = {
        QDir::current().filePath("help/kvwft.htm"),
        appDir + "/help/kvwft.htm",
        appDir + "/../share/kvwft/help/kvwft.htm",
    };
    for (const QString& path : candidates) {
        const QFileInfo file(path);
        if (file.isFile()) return QUrl::fromLocalFile(file.canonicalFilePath());
    }
    return {};
}

// A help file that cannot be found is not reported.
void HelpWindow::OpenHtmlHelp() {
    const QUrl url = HtmlHelpUrl();
    // An empty URL does nothing; the internal viewer is used only when the host fails to open the
    // page.
    if (url.isEmpty() || Host().OpenUrl(url)) return;
    viewer_->setSource(url);
    // The viewer takes this dialog's design size, 581 by 407, scaled by the main window.
    viewer_->resize(windows_.main->ScaledSize(DesignSize().width(), DesignSize().height(), false));
    ShowModeless(*viewer_);
}

}  // namespace kvw::ui
