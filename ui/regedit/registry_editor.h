#pragma once

#include "platform/registry.h"
#include "platform/registry_edit.h"

#include <QKeySequence>
#include <QMainWindow>

#include <functional>
#include <string>

class QAction;
class QMessageBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace driftscope {

// driftscope-regedit: an editor of the registry store. Keys as a tree, the values of the
// key shown with name, kind and data; keys and values added, renamed, edited and deleted
// (deletes asked first); .reg files imported and exported. It opens at the stored "LastKey"
// and writes the key shown there when it closes, as the system's editor does.
class TfrmRegistryEditor final : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmRegistryEditor(IRegistry& registry, QWidget* parent = nullptr);

    static constexpr const char* kEditorKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";

    // The key shown ("HKEY_CURRENT_USER\\Software"); empty when none is.
    std::string CurrentKey() const;
    // Shows a key, expanding the tree down to it as far as it exists.
    void OpenAt(const std::string& keyText);
    // Value data as the editor shows and takes it: strings as they are, multiple strings one
    // per line (see TRegistryEdit::MultiStringText), numbers in decimal (or 0x hexadecimal
    // when typed so), binary data as hexadecimal bytes separated by blanks.
    static std::string DataText(const TRegValue& value);
    static bool ValueFromText(const std::string& name, TRegKind kind, const std::string& text,
                              TRegValue& value);
    static QString KindName(TRegKind kind);
    // The questions asked before a delete.
    static QString DeleteValueQuestion(const std::string& name, const std::string& key);
    static QString DeleteKeyQuestion(const std::string& key, const TKeyCounts& counts);
    // The Yes/No question box the deletes show (Yes is the default).
    QMessageBox* Question(const QString& title, const QString& text);

    // The commands, without their dialogs (which call them); false on a refusal or failure,
    // which is shown. The deletes ask first and do nothing unless the answer is Yes.
    bool SetValue(const std::string& name, TRegKind kind, const std::string& text);
    // A new value: a name the key has already is refused.
    bool CreateValue(const std::string& name, TRegKind kind, const std::string& text);
    bool DeleteValue(const std::string& name);
    bool RenameValue(const std::string& from, const std::string& to);
    bool AddKey(const std::string& name);
    bool DeleteKey();
    bool RenameKey(const std::string& name);
    bool ImportFile(const std::string& file);
    bool ExportKey(const std::string& file);
    // Reads the tree and the values afresh, keeping the key shown as far as it still exists.
    void Refresh();
    void CopyKeyName();
    // Finds the next key after the one shown whose name, or one of whose value names or
    // string data, holds the text (any case), and shows it; false when none does.
    bool Find(const std::string& text);
    // The value dialogs: edits the data of a value, or makes a new value of a kind.
    void EditValue(const std::string& name);
    void NewValue(TRegKind kind);
    QTableWidget* Values() const { return values_; }
    QTreeWidget* Keys() const { return keys_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCommands();
    QAction* AddCommand(const char* objectName, const QString& text, QKeySequence shortcut,
                        QWidget* owner, std::function<void()> run);
    void UpdateCommands();
    void Fill(QTreeWidgetItem* node);
    void Reload(QTreeWidgetItem* node);
    void ShowValues();
    bool Check(const TRegError& error);
    bool SplitCurrent(TRootKey& root, std::string& path) const;
    std::string SelectedValue() const;
    bool Matches(TRootKey root, const std::string& path, const std::string& name,
                 const std::string& needle, std::string& valueFound);

    std::string lastFind_;

    IRegistry& registry_;
    QTreeWidget* keys_ = nullptr;
    QTableWidget* values_ = nullptr;
    QAction* newMenu_ = nullptr;
    QAction* deleteKey_ = nullptr;
    QAction* renameKey_ = nullptr;
    QAction* export_ = nullptr;
    QAction* copyKey_ = nullptr;
    QAction* modify_ = nullptr;
    QAction* deleteValue_ = nullptr;
    QAction* renameValue_ = nullptr;
};

} // namespace driftscope
