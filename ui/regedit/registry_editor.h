#pragma once

#include "platform/registry.h"

#include <QMainWindow>

#include <string>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace driftscope {

// driftscope-regedit: an editor of the registry store. Keys as a tree, the values of the
// key shown with name, kind and data; keys and values added, renamed, edited and deleted;
// .reg files imported and exported. It opens at the stored "LastKey" and writes the key
// shown there when it closes, as the system's editor does.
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
    // per line, numbers in decimal (or 0x hexadecimal when typed so), binary data as
    // hexadecimal bytes separated by blanks.
    static std::string DataText(const TRegValue& value);
    static bool ValueFromText(const std::string& name, TRegKind kind, const std::string& text,
                              TRegValue& value);
    static QString KindName(TRegKind kind);

    // The commands, without their dialogs (which call them); false on a refusal or failure,
    // which is shown.
    bool SetValue(const std::string& name, TRegKind kind, const std::string& text);
    bool DeleteValue(const std::string& name);
    bool RenameValue(const std::string& from, const std::string& to);
    bool AddKey(const std::string& name);
    bool DeleteKey();
    bool ImportFile(const std::string& file);
    bool ExportKey(const std::string& file);
    // Finds the next key after the one shown whose name, or one of whose value names or
    // string data, holds the text (any case), and shows it; false when none does.
    bool Find(const std::string& text);
    QTableWidget* Values() const { return values_; }
    QTreeWidget* Keys() const { return keys_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildCommands();
    void Fill(QTreeWidgetItem* node);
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
};

} // namespace driftscope
