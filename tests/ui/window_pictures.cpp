// Draws the main window on its general, System Information, custom folder and report views,
// the view menu, the row details window, the comparison run's selection wizard, the
// quarantine window, the custom item wizard, the custom items summary, the about box, the
// registry editor and the options dialog on its Themes tab and on its General tab after it
// refused a delimiter into PNG files (for the README; run by scripts/draw_window.sh under a
// virtual display).
#include "../support/item_ids.h"
#include "actions/quarantine.h"
#include "app/custom_items.h"
#include "app/main_model.h"
#include "app/startup.h"
#include "base/configuration.h"
#include "base/options.h"
#include "base/services.h"
#include "base/user_interface.h"
#include "ui/application/window_commands.h"
#include "ui/customitems/custom_item_wizard.h"
#include "ui/customitems/custom_items_window.h"
#include "ui/mainwindow/about_window.h"
#include "ui/mainwindow/item_view.h"
#include "ui/mainwindow/item_window.h"
#include "ui/mainwindow/main_window.h"
#include "ui/mainwindow/navigation.h"
#include "ui/mainwindow/view_commands.h"
#include "ui/options/options_window.h"
#include "ui/quarantine/quarantine_window.h"
#include "ui/regedit/registry_editor.h"
#include "ui/widgets/data_grid.h"
#include "ui/wizards/option_pages.h"
#include "ui/wizards/selection_wizard.h"
#include "ui/wizards/wizard_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace driftscope;

namespace {

// Owns the application; every question takes its default answer.
class TPictureInterface final : public IUserInterface {
public:
    TPictureInterface(int& argc, char** argv) : app_(argc, argv) {}
    TMessageAnswer ShowMessage(const TMessageRequest& request) override {
        return {request.defaultResult, false};
    }
    void ShowError(const TErrorReport& report) override {
        std::cerr << "error: " << report.message << "\n";
    }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    bool ScreenSize(int& width, int& height) const override {
        width = 1280;
        height = 1024;
        return true;
    }

private:
    QApplication app_;
};

std::unique_ptr<IUserInterface> CreatePictureInterface(int& argc, char** argv) {
    return std::make_unique<TPictureInterface>(argc, argv);
}

void Save(QWidget& window, const QString& folder, const char* name) {
    QTest::qWait(200);
    const QString path = QDir(folder).filePath(QString(name) + ".png");
    if (!window.grab().save(path)) {
        std::cerr << "cannot write " << path.toStdString() << "\n";
        std::exit(1);
    }
    std::cout << path.toStdString() << "\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: window_pictures <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    int startArgc = 1;
    TStartup startup(startArgc, argv, &CreatePictureInterface);
    if (const auto code = startup.Begin()) {
        std::cerr << "start-up ended with " << *code << "\n";
        return 1;
    }
    TMainModel& model = startup.Model();
    TfrmMain window(model);
    // The commands of the other windows, attached as the program does.
    TWindowCommands::Attach(window);
    TWizardCommands::Attach(window);
    window.resize(1180, 760);
    window.show();
    QTest::qWait(300);

    // A baseline of the environment, then a changed environment: a report with rows.
    window.SelectItemNode(idEnvironmentVariables);
    window.CreateBaseline();
    setenv("DRIFTSCOPE_PICTURE_ADDED", "a variable added after the baseline", 1);
    setenv("PATH",
           (std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/opt/new").c_str(), 1);
    unsetenv("LANG");
    window.RefreshShownItem();

    window.SelectItemNode(idProcesses);
    window.CreateBaseline();
    Save(window, folder, "main-window");
    // The view menu of the Processes grid and the details of its first row.
    {
        TDataGrid* grid = window.CurrentGridOf(idProcesses);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QMenu menu;
        window.ViewCommands()->BuildViewMenu(menu, grid);
        menu.popup(grid->viewport()->mapToGlobal(QPoint(40, 40)));
        Save(menu, folder, "view-menu");
        menu.close();
        std::unique_ptr<TfrmItem> details(window.ViewCommands()->ShowItem(grid, false));
        if (details != nullptr) {
            details->show();
            Save(*details, folder, "show-item");
        }
    }
    window.SelectItemNode(idSystemInformation);
    Save(window, folder, "system-information");
    const TItem* watched = model.Catalogue().FindByName("Watched Folder");
    const std::int32_t custom = watched != nullptr ? watched->id : -1;
    if (watched != nullptr) {
        window.SelectItemNode(custom);
        window.CreateBaseline();
        Save(window, folder, "custom-folder");
    } else {
        std::cerr << "no custom item defined\n";
    }
    window.SelectItemNode(idEnvironmentVariables);
    window.GeneralTree()->setCurrentItem(
        window.GeneralTree()->ItemNode(idEnvironmentVariables)->child(0));
    window.CompareBaseline();
    Save(window, folder, "report");
    window.CloseReport();
    {
        // The selection wizard of a comparison run with its options page.
        TframeComparisonWizard page;
        page.Generate()->setChecked(true);
        model.Catalogue().SetAllSelected(false);
        for (const std::int32_t id :
             {std::int32_t{idProcesses}, std::int32_t{idEnvironmentVariables}, custom}) {
            if (TItem* item = model.Catalogue().FindById(id)) {
                item->selected = true;
            }
        }
        TfrmSelectionWizard wizard(model.Catalogue(), TWizardKind::Comparison, &page, &window);
        wizard.show();
        Save(wizard, folder, "comparison-wizard");
    }
    {
        // Two quarantined helper objects, the first checked and shown.
        const std::filesystem::path quarantined = Services().options->folders.quarantine;
        std::filesystem::create_directories(quarantined);
        const TQuarantineForm form = TQuarantine::NativeForm();
        for (const auto& [id, name, server] :
             {std::tuple{"{0A1B2C3D-1111-4E5F-8A9B-0C1D2E3F4A5B}", "Search Assistant",
                         "/opt/assistant/libsearch.so"},
              std::tuple{"{7F6E5D4C-2222-4B3A-9C8D-7E6F5A4B3C2D}", "Download Helper",
                         "/opt/helper/libdownload.so"}}) {
            const std::filesystem::path file =
                quarantined / TQuarantine::FileName("Browser Helper Objects", id, form);
            std::ofstream(file, std::ios::binary) << TQuarantine::FileText(
                id, name, server, server, TQuarantine::RegistrationFile(file.string()), form);
        }
        TfrmQuarantine quarantine(&window, "Browser Helper Objects_", "Browser Helper Objects");
        quarantine.show();
        quarantine.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        quarantine.List()->setCurrentItem(quarantine.List()->topLevelItem(0));
        Save(quarantine, folder, "quarantine");
    }
    {
        TfrmAbout about(&window);
        about.show();
        Save(about, folder, "about");
    }
    {
        TfrmRegistryEditor editor(Services().Registry());
        editor.show();
        editor.OpenAt("HKEY_CURRENT_USER\\Software\\Driftscope");
        Save(editor, folder, "registry-editor");
    }
    {
        // The custom item wizard on its first page and on the Folder page, and the summary.
        TfrmCustomItem wizard(&window);
        wizard.show();
        Save(wizard, folder, "custom-item-wizard");
        wizard.Next();
        wizard.findChild<QLineEdit*>("edtName")->setText("Project Files");
        wizard.Next();
        wizard.findChild<QLineEdit*>("edtFileFilter")->setText("txt, doc");
        // The picture shows the watched folder rather than where it was started.
        if (watched != nullptr) {
            wizard.findChild<QLineEdit*>("edtFolder")
                ->setText(QString::fromStdString(TCustomItems::Target(*watched)));
        }
        Save(wizard, folder, "custom-item-wizard-folder");
    }
    {
        TfrmCustomItems summary(model, &window);
        summary.show();
        Save(summary, folder, "custom-items-summary");
    }
    {
        // The options dialog on its Themes tab, showing a theme the user made.
        TTheme evening;
        evening.navigationTreeColor = 0xF0E6DC;
        evening.panelHeaderColor = 0x8B5A2B;
        evening.panelHeaderFontColor = 0xFFFFFF;
        evening.panelHeaderFont.face = "DejaVu Serif";
        TConfiguration::SaveTheme("Evening", evening);
        TfrmOptions options(&window);
        options.show();
        options.Tabs()->setCurrentIndex(3);
        options.ThemeList()->setCurrentIndex(1);
        emit options.ThemeList()->activated(1);
        Save(options, folder, "options-themes");
    }
    {
        // The General tab after OK refused a double quote as the delimiter.
        TfrmOptions options(&window);
        options.show();
        options.Tabs()->setCurrentIndex(2);
        options.DelimiterList()->setEditText("\"");
        options.Ok();
        Save(options, folder, "options-general-refused-delimiter");
    }
    startup.Finish();
    return 0;
}
