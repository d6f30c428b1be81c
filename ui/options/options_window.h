#pragma once

#include "app/options_editor.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace driftscope {

class TPanelButton;

// A theme colour as a small coloured panel; a click opens the colour dialog. Drawn flat
// while disabled.
class TColorPanel final : public QFrame {
    Q_OBJECT

public:
    explicit TColorPanel(QWidget* parent);
    void SetColor(TColor color);
    std::function<void()> onClick;

protected:
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A theme font as a link-style label reading its face, size and style; a click opens the
// font dialog.
class TFontLabel final : public QLabel {
    Q_OBJECT

public:
    explicit TFontLabel(QWidget* parent);
    std::function<void()> onClick;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The options dialog: General, Startup, Folder Locations, Themes and Prompts. It edits
// copies of the options; OK writes them, Cancel drops them. Theme commands write at once.
class TfrmOptions final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent = nullptr);

    // Delete or Defaults changed the theme in use or deleted grid layouts: the main window
    // shows the theme again, even after Cancel.
    bool ThemeReset() const { return themeReset_; }

    QTabWidget* Tabs() const { return tabs_; }
    QComboBox* ThemeList() const { return themeList_; }
    QLineEdit* DayField() const { return dayField_; }
    QCheckBox* WizardCheck() const { return wizardCheck_; }
    QListWidget* GeneralList() const { return generalList_; }
    QListWidget* CustomList() const { return customList_; }
    QListWidget* PromptList() const { return promptList_; }
    QComboBox* DelimiterList() const { return delimiterList_; }
    QLineEdit* FolderField(int index) const { return folderFields_[index]; }
    const std::vector<TColorPanel*>& ColorPanels() const { return colorPanels_; }
    const std::vector<TFontLabel*>& FontLabels() const { return fontLabels_; }
    // A command button by its caption ("OK", "New", "Delete").
    TPanelButton* Button(const QString& caption) const;
    // The working copies as the controls hold them now.
    const TOptionsValues& Values();

    // The commands, as their buttons run them.
    void NewTheme();
    void SaveTheme();
    void DeleteTheme();
    void RestoreDefaults();
    void Ok();
    void BrowseFolder(int index);
    void OpenFolder(int index);
    void ShowRegistrySettings();

private:
    QWidget* BuildGeneral();
    QWidget* BuildStartup();
    QWidget* BuildFolders();
    QWidget* BuildThemes();
    QWidget* BuildPrompts();
    QListWidget* CheckedList(const QString& name, QWidget* parent);
    void AddThemeRow(QWidget* group, const QString& caption, TColor TTheme::*color);
    void AddFontRow(QWidget* group, TFont TTheme::*font);
    void ShowValues();
    void ReadControls();
    // The theme list, the colour panels and font labels, and the commands' states.
    void ShowTheme();
    void ThemeChosen(int index);
    void PickColor(TColor TTheme::*color);
    void PickFont(TFont TTheme::*font);
    // Runs a handler; an error is reported and the dialog stays open.
    void Guarded(const std::function<void()>& handler);

    TOptionsValues values_;
    bool themeReset_ = false;
    QTabWidget* tabs_ = nullptr;
    QCheckBox* autoRefreshCheck_ = nullptr;
    QComboBox* delimiterList_ = nullptr;
    QComboBox* searchList_ = nullptr;
    QCheckBox* iconsCheck_ = nullptr;
    QRadioButton* shortDate_ = nullptr;
    QRadioButton* longDate_ = nullptr;
    QCheckBox* updateCheck_ = nullptr;
    QListWidget* generalList_ = nullptr;
    QListWidget* customList_ = nullptr;
    QCheckBox* loadBaselinesCheck_ = nullptr;
    QCheckBox* wizardCheck_ = nullptr;
    QLineEdit* dayField_ = nullptr;
    std::array<QLineEdit*, 4> folderFields_{}; // baselines, reports, backups, quarantine
    QComboBox* themeList_ = nullptr;
    std::vector<TColorPanel*> colorPanels_;
    std::vector<TColor TTheme::*> colorFields_;
    std::vector<TFontLabel*> fontLabels_;
    std::vector<TFont TTheme::*> fontFields_;
    QListWidget* promptList_ = nullptr;
    std::vector<TPanelButton*> buttons_;
};

} // namespace driftscope
