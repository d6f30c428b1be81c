/*
 * A registry editor window over an IRegistry: a key tree filled on demand, a table of the current
 * key's values, and menu and context-menu commands that act on them. Each tree node stores its
 * full key text under kPathRole. SplitCurrent parses that text into a root and a subpath, and
 * every command works against the store with them. After each write, the view is rebuilt from the
 * store through ShowValues, Reload, Refresh or OpenAt rather than edited in place. Store errors go
 * through Check, which shows a warning and returns false.
 */
#include "ui/regedit/registry_editor.h"

#include "platform/file_paths.h"
#include "platform/registry_edit.h"
#include "platform/registry_file.h"
#include "ui/regedit/value_window.h"
#include "values/text_utilities.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <sstream>

namespace driftscope {
namespace {

// On tree nodes this role holds the full key text. On a value row's name cell it holds the raw
// value name, which is empty for the default value. On the type cell it holds the kind number.
constexpr int kPathRole = Qt::UserRole;
// Marks whether a node's real children have been read from the store. Reload clears it.
constexpr int kFilledRole = Qt::UserRole + 1;

// The roots an editor shows.
constexpr std::array<TRootKey, 5> kShownRoots{TRootKey::ClassesRoot, TRootKey::CurrentUser,
                                              TRootKey::LocalMachine, TRootKey::Users,
                                              TRootKey::CurrentConfig};

// Splits on backslashes and drops empty parts. For example, "A\\\\B\\" gives {"A", "B"}, and an
// empty string gives no parts.
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : path) {
        if (c == '\\') {
            if (!part.empty()) {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

} // namespace

// The tree has a single top item, Computer, with one node for each shown root. Computer has no
// path data, so SplitCurrent fails on it and the key commands are disabled while it is current.
TfrmRegistryEditor::TfrmRegistryEditor(IRegistry& registry, QWidget* parent)
    : QMainWindow(parent), registry_(registry) {
    setObjectName("frmRegistryEditor");
    setWindowTitle("Registry Editor");
    resize(900, 560);
    auto* split = new QSplitter(this);
    keys_ = new QTreeWidget(split);
    keys_->setObjectName("treeKeys");
    keys_->setHeaderHidden(true);
    values_ = new QTableWidget(0, 3, split);
    values_->setObjectName("gridValues");
    values_->setHorizontalHeaderLabels({"Name", "Type", "Data"});
    values_->horizontalHeader()->setStretchLastSection(true);
    values_->setColumnWidth(0, 200);
    values_->setColumnWidth(1, 120);
    values_->verticalHeader()->hide();
    values_->setSelectionBehavior(QAbstractItemView::SelectRows);
    values_->setSelectionMode(QAbstractItemView::SingleSelection);
    values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(keys_);
    split->addWidget(values_);
    split->setSizes({300, 600});
    setCentralWidget(split);
    auto* computer = new QTreeWidgetItem(keys_, {"Computer"});
    for (const TRootKey root : kShownRoots) {
        auto* node = new QTreeWidgetItem(computer, {TRegistryNames::RootName(root)});
        node->setData(0, kPathRole, QString(TRegistryNames::RootName(root)));
        // A placeholder child with no path, so the node shows an expander. Fill removes it on the
        // first expand.
        new QTreeWidgetItem(node); // filled when opened
    }
    computer->setExpanded(true);
    connect(keys_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* n) { Fill(n); });
    connect(keys_, &QTreeWidget::currentItemChanged, this, [this] { ShowValues(); });
    // Uses the raw name from the row's first cell, so the default value is edited by its empty
    // name and not by "(Default)".
    connect(values_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        EditValue(values_->item(row, 0)->data(kPathRole).toString().toStdString());
    });
    BuildCommands();
    // Connected after the ShowValues slot, so it runs second, once the table has been reloaded for
    // the new key. It needs BuildCommands to have created the actions first.
    connect(keys_, &QTreeWidget::currentItemChanged, this, [this] { UpdateCommands(); });
    connect(values_, &QTableWidget::currentCellChanged, this, [this] { UpdateCommands(); });
    UpdateCommands();
}

QAction* TfrmRegistryEditor::AddCommand(const char* objectName, const QString& text,
                                        QKeySequence shortcut, QWidget* owner,
                                        std::function<void()> run) {
    // With an owner, the action is added to that widget with a widget-level shortcut. That lets
    // Delete and F2 mean one thing on the tree and another on the table without a clash. Without
    // an owner, the action belongs to the window.
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    // F2 and Del act on the tree or on the values, whichever has the focus.
    action->setShortcutContext(owner != nullptr ? Qt::WidgetShortcut : Qt::WindowShortcut);
    (owner != nullptr ? owner : static_cast<QWidget*>(this))->addAction(action);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void TfrmRegistryEditor::BuildCommands() {
    QAction* import = AddCommand("actImport", "&Import...", {}, nullptr, [this] {
        const QString name =
            QFileDialog::getOpenFileName(this, "Import", {}, "Registry files (*.reg)");
        if (!name.isEmpty()) {
            ImportFile(name.toStdString());
        }
    });
    export_ = AddCommand("actExport", "&Export...", {}, nullptr, [this] {
        const QString name =
            QFileDialog::getSaveFileName(this, "Export", {}, "Registry files (*.reg)");
        if (!name.isEmpty()) {
            ExportKey(name.toStdString());
        }
    });
    QAction* exit = AddCommand("actExit", "E&xit", {}, nullptr, [this] { close(); });

    auto* add = new QMenu("&New", this);
    // The dialog proposes "New Key #1". AddKey rejects an empty name or one that holds a
    // backslash.
    add->addAction(AddCommand("actNewKey", "&Key", {}, nullptr, [this] {
        bool ok = false;
        const QString name =
            QInputDialog::getText(this, "New Key", "Name:", QLineEdit::Normal, "New Key #1", &ok);
        if (ok) {
            AddKey(name.toStdString());
        }
    }));
    add->addSeparator();
    for (const TRegKind kind : {TRegKind::String, TRegKind::Binary, TRegKind::Dword,
                                TRegKind::Qword, TRegKind::MultiString, TRegKind::ExpandString}) {
        // Object names come from KindName: String gives "actNewREG_SZ".
        const QString name = "actNew" + KindName(kind);
        add->addAction(AddCommand(name.toLatin1().constData(), KindName(kind) + " Value", {},
                                  nullptr, [this, kind] { NewValue(kind); }));
    }
    // The submenu's own action, so the whole New menu can be disabled and also placed in the
    // context menus.
    newMenu_ = add->menuAction();
    modify_ = AddCommand("actModify", "&Modify...", QKeySequence(Qt::Key_Return), values_,
                         [this] { EditValue(SelectedValue()); });
    deleteValue_ = AddCommand("actDeleteValue", "&Delete Value", QKeySequence::Delete, values_,
                              [this] { DeleteValue(SelectedValue()); });
    renameValue_ =
        AddCommand("actRenameValue", "&Rename Value", QKeySequence(Qt::Key_F2), values_, [this] {
            const std::string from = SelectedValue();
            bool ok = false;
            const QString to =
                QInputDialog::getText(this, "Rename Value", "Name:", QLineEdit::Normal,
                                      QString::fromStdString(from), &ok);
            if (ok) {
                RenameValue(from, to.toStdString());
            }
        });
    // The same Delete key as Delete Value. The two are kept apart by their owner widgets: the tree
    // here, the table above.
    deleteKey_ = AddCommand("actDeleteKey", "Delete &Key", QKeySequence::Delete, keys_,
                            [this] { DeleteKey(); });
    renameKey_ = AddCommand("actRenameKey", "Rena&me Key", QKeySequence(Qt::Key_F2), keys_, [this] {
        const QTreeWidgetItem* node = keys_->currentItem();
        bool ok = false;
        const QString to = QInputDialog::getText(this, "Rename Key", "Name:", QLineEdit::Normal,
                                                 node != nullptr ? node->text(0) : QString(), &ok);
        if (ok) {
            RenameKey(to.toStdString());
        }
    });
    copyKey_ =
        AddCommand("actCopyKeyName", "&Copy Key Name", {}, nullptr, [this] { CopyKeyName(); });
    QAction* find = AddCommand("actFind", "&Find...", QKeySequence::Find, nullptr, [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, "Find", "Find what:", QLineEdit::Normal,
                                                   QString::fromStdString(lastFind_), &ok);
        if (ok) {
            Find(text.toStdString());
        }
    });
    QAction* next = AddCommand("actFindNext", "Find &Next", QKeySequence(Qt::Key_F3), nullptr,
                               [this] { Find(lastFind_); });
    QAction* refresh = AddCommand("actRefresh", "&Refresh", QKeySequence(Qt::Key_F5), nullptr,
                                  [this] { Refresh(); });

    QMenu* file = menuBar()->addMenu("&File");
    file->addActions({import, export_});
    file->addSeparator();
    file->addAction(exit);
    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->addAction(modify_);
    edit->addSeparator();
    edit->addAction(newMenu_);
    edit->addSeparator();
    edit->addActions({deleteValue_, renameValue_, deleteKey_, renameKey_});
    edit->addSeparator();
    edit->addAction(copyKey_);
    edit->addSeparator();
    edit->addActions({find, next});
    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(refresh);

    // The right-click menus: the key's commands on the tree, the value's on the list.
    keys_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Copies the local find and refresh action pointers into the lambda, because those locals are
    // gone once BuildCommands returns.
    connect(keys_, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(newMenu_);
        menu.addAction(find);
        menu.addSeparator();
        menu.addActions({deleteKey_, renameKey_});
        menu.addSeparator();
        menu.addActions({export_, copyKey_, refresh});
        menu.exec(keys_->viewport()->mapToGlobal(at));
    });
    values_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(values_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Right-clicking a row offers the value commands; right-clicking empty space offers only
        // New.
        if (values_->itemAt(at) != nullptr) {
            menu.addAction(modify_);
            menu.addSeparator();
            menu.addActions({deleteValue_, renameValue_});
        } else {
            menu.addAction(newMenu_);
        }
        menu.exec(values_->viewport()->mapToGlobal(at));
    });
}

void TfrmRegistryEditor::UpdateCommands() {
    TRootKey root{};
    std::string path;
    // key is true for any node that names a root, roots included, and false for Computer. An empty
    // path means a root.
    const bool key = SplitCurrent(root, path);
    // The value commands also need a current row, so SelectedValue never returns an empty name for
    // lack of a row when they run.
    const bool value = key && values_->currentRow() >= 0;
    for (QAction* action : {newMenu_, export_, copyKey_}) {
        action->setEnabled(key);
    }
    // A root stays as it is.
    deleteKey_->setEnabled(key && !path.empty());
    renameKey_->setEnabled(key && !path.empty());
    for (QAction* action : {modify_, deleteValue_, renameValue_}) {
        action->setEnabled(value);
    }
}

QString TfrmRegistryEditor::KindName(TRegKind kind) {
    switch (kind) {
    case TRegKind::String:
        return "REG_SZ";
    case TRegKind::ExpandString:
        return "REG_EXPAND_SZ";
    case TRegKind::Binary:
        return "REG_BINARY";
    case TRegKind::Dword:
        return "REG_DWORD";
    case TRegKind::Qword:
        return "REG_QWORD";
    case TRegKind::MultiString:
        return "REG_MULTI_SZ";
    default:
        // Kinds without a name show their number, so kind 9 reads "REG_9".
        return QString("REG_%1").arg(static_cast<std::uint32_t>(kind));
    }
}

std::string TfrmRegistryEditor::DataText(const TRegValue& value) {
    switch (value.kind) {
    case TRegKind::String:
    case TRegKind::ExpandString:
        return value.AsString();
    case TRegKind::MultiString:
        return TRegistryEdit::MultiStringText(TRegistryEdit::MultiStrings(value));
    case TRegKind::Dword:
        return std::to_string(value.AsDword());
    case TRegKind::Qword:
        return std::to_string(value.AsQword());
    // Other kinds appear as space-separated lowercase hex bytes, so {0x0a, 0xff} gives "0a ff" and
    // empty data gives "". The four-char buffer holds two digits and the terminator.
    default: {
        std::string text;
        char byte[4];
        for (const std::uint8_t b : value.data) {
            std::snprintf(byte, sizeof byte, "%02x", b);
            text += (text.empty() ? "" : " ") + std::string(byte);
        }
        return text;
    }
    }
}

// The reverse of DataText. On false, value is left as it was and nothing should be written.
bool TfrmRegistryEditor::ValueFromText(const std::string& name, TRegKind kind,
                                       const std::string& text, TRegValue& value) {
    try {
        switch (kind) {
        case TRegKind::String:
        case TRegKind::ExpandString:
            value = TRegValue::FromString(name, text, kind);
            return true;
        case TRegKind::MultiString:
            value = TRegValue::FromMultiString(name, TRegistryEdit::MultiStringLines(text));
            return true;
        case TRegKind::Dword:
        case TRegKind::Qword: {
            std::size_t used = 0;
            // Base 0 accepts "16", "0x10" (16) and "010" (octal 8). The checks reject trailing
            // text such as "12a", a leading minus sign, and Dword numbers above 0xFFFFFFFF. Empty
            // or out-of-range text throws, which is caught below.
            const unsigned long long number = std::stoull(text, &used, 0);
            if (used != text.size() || text.empty() || text.front() == '-' ||
                (kind == TRegKind::Dword && number > 0xFFFFFFFFull)) {
                return false;
            }
            value = kind == TRegKind::Dword
                        ? TRegValue::FromDword(name, static_cast<std::uint32_t>(number))
                        : TRegValue::FromQword(name, number);
            return true;
        }
        default: {
            std::vector<std::uint8_t> bytes;
            std::istringstream in(text);
            // Takes whitespace-separated hex tokens, each at most FF. "0a ff" gives {10, 255},
            // "100" fails, and blank text gives empty data.
            for (std::string byte; in >> byte;) {
                std::size_t used = 0;
                const unsigned long b = std::stoul(byte, &used, 16);
                if (used != byte.size() || b > 0xFF) {
                    return false;
                }
                bytes.push_back(static_cast<std::uint8_t>(b));
            }
            value = TRegValue::FromBinary(name, std::move(bytes));
            // The requested kind is put back, so a kind edited as raw bytes keeps its kind.
            value.kind = kind;
            return true;
        }
        }
    } catch (const std::exception&) {
        return false; // not a number
    }
}

std::string TfrmRegistryEditor::CurrentKey() const {
    const QTreeWidgetItem* node = keys_->currentItem();
    // Returns empty when there is no current node or the node is Computer, which has no path data.
    return node == nullptr ? std::string() : node->data(0, kPathRole).toString().toStdString();
}

// For example, "ROOT\\A\\B" gives the root parsed from "ROOT" and the path "A\\B". Text without a
// backslash is taken whole as the root, with an empty path. Returns false when the text does not
// parse as a root.
bool TfrmRegistryEditor::SplitCurrent(TRootKey& root, std::string& path) const {
    const std::string key = CurrentKey();
    const std::size_t slash = key.find('\\');
    if (!TRegistryNames::ParseRoot(key.substr(0, slash), root)) {
        return false;
    }
    path = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    return true;
}

void TfrmRegistryEditor::Fill(QTreeWidgetItem* node) {
    // Fills each node only once until Reload resets the flag. Placeholders have no path and are
    // skipped.
    if (node->data(0, kFilledRole).toBool() || node->data(0, kPathRole).isNull()) {
        return;
    }
    node->setData(0, kFilledRole, true);
    // The placeholder is removed before reading. If reading fails, the node stays marked as filled
    // and has no children.
    qDeleteAll(node->takeChildren());
    const std::string key = node->data(0, kPathRole).toString().toStdString();
    const std::size_t slash = key.find('\\');
    TRootKey root{};
    if (!TRegistryNames::ParseRoot(key.substr(0, slash), root)) {
        return;
    }
    const std::string path = slash == std::string::npos ? std::string() : key.substr(slash + 1);
    const auto names = registry_.EnumKeys(root, path);
    if (!names.Ok()) {
        return;
    }
    for (const std::string& name : names.value) {
        auto* child = new QTreeWidgetItem(node, {QString::fromStdString(name)});
        child->setData(0, kPathRole, QString::fromStdString(key + "\\" + name));
        // Each child's subkeys are listed only to decide whether it gets a placeholder. This costs
        // one extra EnumKeys per child.
        const auto below = registry_.EnumKeys(root, path.empty() ? name : path + "\\" + name);
        if (below.Ok() && !below.value.empty()) {
            new QTreeWidgetItem(child);
        }
    }
}

void TfrmRegistryEditor::ShowValues() {
    // Cleared first, so the table is empty for Computer or when listing fails.
    values_->setRowCount(0);
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return;
    }
    const auto values = registry_.EnumValues(root, path);
    if (!values.Ok()) {
        return;
    }
    for (const TRegValue& value : values.value) {
        const int row = values_->rowCount();
        values_->insertRow(row);
        auto* name = new QTableWidgetItem(value.name.empty() ? QString("(Default)")
                                                             : QString::fromStdString(value.name));
        name->setData(kPathRole, QString::fromStdString(value.name));
        auto* kind = new QTableWidgetItem(KindName(value.kind));
        kind->setData(kPathRole, static_cast<std::uint32_t>(value.kind));
        QString data = QString::fromStdString(DataText(value));
        // The list shows a multi-string on one line. This is why EditValue reads the data again
        // from the store.
        data.replace('\n', ' ');
        values_->setItem(row, 0, name);
        values_->setItem(row, 1, kind);
        values_->setItem(row, 2, new QTableWidgetItem(data));
    }
}

std::string TfrmRegistryEditor::SelectedValue() const {
    const int row = values_->currentRow();
    return row < 0 ? std::string()
                   : values_->item(row, 0)->data(kPathRole).toString().toStdString();
}

// Returns true on success. On an error it shows the store's message and returns false.
bool TfrmRegistryEditor::Check(const TRegError& error) {
    if (error.Ok()) {
        return true;
    }
    QMessageBox::warning(this, "Registry Editor", QString::fromStdString(error.message));
    return false;
}

// Finds the root case-insensitively among Computer's children, then descends one part at a time,
// filling and expanding each level. It stops at the deepest part that exists and makes that node
// current. An unknown root changes nothing.
void TfrmRegistryEditor::OpenAt(const std::string& keyText) {
    const std::vector<std::string> parts = Parts(keyText);
    TRootKey root{};
    if (parts.empty() || !TRegistryNames::ParseRoot(parts[0], root)) {
        return;
    }
    QTreeWidgetItem* node = nullptr;
    QTreeWidgetItem* computer = keys_->topLevelItem(0);
    for (int i = 0; i < computer->childCount(); ++i) {
        if (computer->child(i)->text(0).compare(QString::fromStdString(parts[0]),
                                                Qt::CaseInsensitive) == 0) {
            node = computer->child(i);
        }
    }
    for (std::size_t p = 1; node != nullptr && p < parts.size(); ++p) {
        Fill(node);
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount() && next == nullptr; ++i) {
            if (node->child(i)->text(0).compare(QString::fromStdString(parts[p]),
                                                Qt::CaseInsensitive) == 0) {
                next = node->child(i);
            }
        }
        if (next == nullptr) {
            break; // shown as far as it exists
        }
        node = next;
    }
    if (node != nullptr) {
        keys_->setCurrentItem(node);
        keys_->scrollToItem(node);
    }
}

bool TfrmRegistryEditor::SetValue(const std::string& name, TRegKind kind, const std::string& text) {
    TRootKey root{};
    std::string path;
    TRegValue value;
    if (!SplitCurrent(root, path)) {
        return false;
    }
    // Invalid text is reported and nothing is written. After a write attempt the table is
    // reloaded, even if the write failed.
    if (!ValueFromText(name, kind, text, value)) {
        QMessageBox::warning(this, "Registry Editor",
                             "The data is not valid for " + KindName(kind) + ".");
        return false;
    }
    const bool ok = Check(registry_.WriteValue(root, path, value));
    ShowValues();
    return ok;
}

bool TfrmRegistryEditor::CreateValue(const std::string& name, TRegKind kind,
                                     const std::string& text) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return false;
    }
    // An existing name is refused. Any read status other than NotFound is shown as an error. Only
    // NotFound goes on to write.
    const auto taken = registry_.ReadValue(root, path, name);
    if (taken.Ok()) {
        QMessageBox::warning(this, "Registry Editor",
                             "Cannot create the value " + QString::fromStdString(name) +
                                 ": a value of that name exists already.");
        return false;
    }
    if (taken.status != TRegStatus::NotFound) {
        return Check({taken.status, taken.message});
    }
    return SetValue(name, kind, text);
}

// The caller owns the box and deletes it; the callers here use a unique_ptr. Yes is the default
// button.
QMessageBox* TfrmRegistryEditor::Question(const QString& title, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, text,
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName("msgConfirm");
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

// An empty name reads (Default); any other name is quoted, so Path reads "Path".
QString TfrmRegistryEditor::DeleteValueQuestion(const std::string& name, const std::string& key) {
    const QString shown =
        name.empty() ? QString("(Default)") : "\"" + QString::fromStdString(name) + "\"";
    return "Delete the value " + shown + " of the key " + QString::fromStdString(key) +
           "?\n\nThe value cannot be restored.";
}

QString TfrmRegistryEditor::DeleteKeyQuestion(const std::string& key, const TKeyCounts& counts) {
    // Gives 0 → "no subkeys", 1 → "1 subkey", 3 → "3 subkeys".
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return n == 0   ? QString("no ") + many
               : n == 1 ? QString("1 ") + one
                        : QString::number(n) + " " + many;
    };
    return "Delete the key " + QString::fromStdString(key) + " with " +
           count(counts.subkeys, "subkey", "subkeys") + " and " +
           count(counts.values, "value", "values") +
           "?\n\nThe key and everything in it cannot be restored.";
}

bool TfrmRegistryEditor::DeleteValue(const std::string& name) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return false;
    }
    const std::unique_ptr<QMessageBox> box(
        Question("Confirm Value Delete", DeleteValueQuestion(name, CurrentKey())));
    if (box->exec() != QMessageBox::Yes) {
        return false;
    }
    const bool ok = Check(registry_.DeleteValue(root, path, name));
    ShowValues();
    return ok;
}

bool TfrmRegistryEditor::RenameValue(const std::string& from, const std::string& to) {
    TRootKey root{};
    std::string path;
    // Renaming a value to the name it already has is a no-op and returns false.
    if (!SplitCurrent(root, path) || from == to) {
        return false;
    }
    const bool ok = Check(TRegistryEdit::RenameValue(registry_, root, path, from, to));
    ShowValues();
    return ok;
}

bool TfrmRegistryEditor::AddKey(const std::string& name) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path) || name.empty() || name.find('\\') != std::string::npos) {
        return false;
    }
    const std::string key = CurrentKey();
    if (!Check(registry_.CreateKey(root, path.empty() ? name : path + "\\" + name))) {
        return false;
    }
    // The current node is reloaded. OpenAt then fills it if it is still collapsed and selects the
    // new child.
    Reload(keys_->currentItem());
    OpenAt(key + "\\" + name);
    return true;
}

bool TfrmRegistryEditor::DeleteKey() {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path) || path.empty()) {
        return false; // a root stays
    }
    // The key is counted before the question is asked, so a failed count means no question and no
    // delete.
    const auto counts = TRegistryEdit::CountKey(registry_, root, path);
    if (!Check({counts.status, counts.message})) {
        return false;
    }
    const std::unique_ptr<QMessageBox> box(
        Question("Confirm Key Delete", DeleteKeyQuestion(CurrentKey(), counts.value)));
    if (box->exec() != QMessageBox::Yes) {
        return false;
    }
    if (!Check(registry_.DeleteKey(root, path))) {
        return false;
    }
    QTreeWidgetItem* node = keys_->currentItem();
    QTreeWidgetItem* parent = node->parent();
    // The selection moves to the parent before the node is deleted, so the tree never has a
    // deleted item as current. A non-empty path means the node is below a root, so its parent is
    // not null.
    keys_->setCurrentItem(parent);
    delete node;
    return true;
}

bool TfrmRegistryEditor::RenameKey(const std::string& name) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path) || path.empty()) {
        return false; // a root keeps its name
    }
    if (!Check(TRegistryEdit::RenameKey(registry_, root, path, name))) {
        return false;
    }
    const std::string key = CurrentKey();
    QTreeWidgetItem* parent = keys_->currentItem()->parent();
    keys_->setCurrentItem(parent);
    Reload(parent);
    // The new key text is the old one up to and including its last backslash, followed by the new
    // name.
    OpenAt(key.substr(0, key.rfind('\\') + 1) + name);
    return true;
}

// Puts the node back into its unread state. If the node is expanded it is read again at once;
// otherwise it is read on the next expand.
void TfrmRegistryEditor::Reload(QTreeWidgetItem* node) {
    node->setData(0, kFilledRole, false);
    qDeleteAll(node->takeChildren());
    new QTreeWidgetItem(node); // filled when opened
    if (node->isExpanded()) {
        Fill(node);
    }
}

void TfrmRegistryEditor::Refresh() {
    const std::string key = CurrentKey();
    QTreeWidgetItem* computer = keys_->topLevelItem(0);
    // Computer becomes current before the roots are rebuilt, so the current node is never one that
    // is about to be deleted.
    keys_->setCurrentItem(computer);
    for (int i = 0; i < computer->childCount(); ++i) {
        QTreeWidgetItem* rootNode = computer->child(i);
        rootNode->setExpanded(false);
        Reload(rootNode);
    }
    // Reopens the previous key as far as it still exists. The table is then shown again whether or
    // not OpenAt changed the current node.
    OpenAt(key);
    ShowValues();
}

void TfrmRegistryEditor::CopyKeyName() {
    const std::string key = CurrentKey();
    if (!key.empty()) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(key));
    }
}

void TfrmRegistryEditor::EditValue(const std::string& name) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return;
    }
    // The data comes from the store: the list shows multiple strings on one line.
    const auto value = registry_.ReadValue(root, path, name);
    if (!Check({value.status, value.message})) {
        return;
    }
    if (value.value.kind == TRegKind::MultiString) {
        for (const std::string& line : TRegistryEdit::MultiStrings(value.value)) {
            // A single string that contains a line break is refused. The dialog's
            // one-string-per-line form would split it into several strings.
            if (line.find_first_of("\r\n") != std::string::npos) {
                QMessageBox::warning(this, "Registry Editor",
                                     "A string of this value holds a line break, which the "
                                     "editor of one string per line cannot keep.");
                return;
            }
        }
    }
    TfrmEditValue dialog(this, "Edit " + KindName(value.value.kind), name, value.value.kind,
                         KindName(value.value.kind), DataText(value.value), false);
    if (dialog.exec() == QDialog::Accepted) {
        SetValue(name, value.value.kind, dialog.Text());
    }
}

void TfrmRegistryEditor::NewValue(TRegKind kind) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return;
    }
    // A free name to start from, as the tree's new keys have.
    std::string name;
    // The empty name forces the first pass. The loop counts up from "New Value #1" until a name is
    // not found in the key.
    for (int n = 1; name.empty() || registry_.ReadValue(root, path, name).Ok(); ++n) {
        name = "New Value #" + std::to_string(n);
    }
    TfrmEditValue dialog(this, "New " + KindName(kind), name, kind, KindName(kind), {}, true);
    if (dialog.exec() == QDialog::Accepted) {
        CreateValue(dialog.Name(), kind, dialog.Text());
    }
}

bool TfrmRegistryEditor::ImportFile(const std::string& file) {
    try {
        // A parse error throws and is reported with the file name. After Apply the tree is
        // refreshed, even when Apply failed.
        const std::vector<TRegChange> changes = TRegFile::ParseFile(TFilePaths::ToPath(file));
        const bool ok = Check(registry_.Apply(changes));
        Refresh();
        return ok;
    } catch (const std::exception& error) {
        QMessageBox::warning(this, "Registry Editor",
                             QString::fromStdString(file + ": " + error.what()));
        return false;
    }
}

bool TfrmRegistryEditor::ExportKey(const std::string& file) {
    TRootKey root{};
    std::string path;
    if (!SplitCurrent(root, path)) {
        return false;
    }
    try {
        // Exports the current key, or a whole root, in Version5 format. Store errors are reported
        // through Check, and thrown errors are reported with the file name.
        const auto text = TRegFile::ExportKey(registry_, root, path, TRegFileFormat::Version5);
        if (!Check({text.status, text.message})) {
            return false;
        }
        TRegFile::SaveText(TFilePaths::ToPath(file), text.value, TRegFileFormat::Version5);
        return true;
    } catch (const std::exception& error) {
        QMessageBox::warning(this, "Registry Editor",
                             QString::fromStdString(file + ": " + error.what()));
        return false;
    }
}

// needle must already be case-folded. A match on the key's own name returns with valueFound
// untouched. Otherwise the first value whose name matches, or whose data matches for the three
// string kinds, sets valueFound.
bool TfrmRegistryEditor::Matches(TRootKey root, const std::string& path, const std::string& name,
                                 const std::string& needle, std::string& valueFound) {
    if (TTextUtilities::FoldCase(name).find(needle) != std::string::npos) {
        return true;
    }
    const auto values = registry_.EnumValues(root, path);
    for (const TRegValue& value : values.Ok() ? values.value : std::vector<TRegValue>{}) {
        const bool text = value.kind == TRegKind::String || value.kind == TRegKind::ExpandString ||
                          value.kind == TRegKind::MultiString;
        if (TTextUtilities::FoldCase(value.name).find(needle) != std::string::npos ||
            (text && TTextUtilities::FoldCase(DataText(value)).find(needle) != std::string::npos)) {
            valueFound = value.name;
            return true;
        }
    }
    return false;
}

bool TfrmRegistryEditor::Find(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    lastFind_ = text;
    const std::string needle = TTextUtilities::FoldCase(text);
    const std::string start = TTextUtilities::FoldCase(CurrentKey());
    // With no current key, the search starts at the first shown root. Otherwise it starts after
    // the current key: passed turns true only once that key has been visited, so the current key
    // itself is not tested.
    bool passed = start.empty();
    std::string found;
    std::string valueFound;
    // Depth first, keys in the store's order, from the key after the one shown.
    const std::function<bool(TRootKey, const std::string&, const std::string&, const std::string&)>
        visit = [&](TRootKey root, const std::string& keyText, const std::string& path,
                    const std::string& name) {
            if (passed && Matches(root, path, name, needle, valueFound)) {
                found = keyText;
                return true;
            }
            // Folded text is compared, so the current key is found whatever its letter case in the
            // tree.
            if (!passed && TTextUtilities::FoldCase(keyText) == start) {
                passed = true;
            }
            const auto children = registry_.EnumKeys(root, path);
            for (const std::string& child :
                 children.Ok() ? children.value : std::vector<std::string>{}) {
                if (visit(root, keyText + "\\" + child, path.empty() ? child : path + "\\" + child,
                          child)) {
                    return true;
                }
            }
            return false;
        };
    // Roots are searched in kShownRoots order, and a root's own name can match. The search does
    // not wrap to the start. When nothing more matches, a status message is shown.
    for (const TRootKey root : kShownRoots) {
        const std::string rootName = TRegistryNames::RootName(root);
        if (visit(root, rootName, "", rootName)) {
            // OpenAt changes the current node, which reloads the table through the
            // currentItemChanged slot. The found value's row can then be selected by its raw name.
            OpenAt(found);
            for (int row = 0; row < values_->rowCount() && !valueFound.empty(); ++row) {
                if (values_->item(row, 0)->data(kPathRole).toString().toStdString() == valueFound) {
                    values_->selectRow(row);
                }
            }
            statusBar()->clearMessage();
            return true;
        }
    }
    statusBar()->showMessage("Finished searching the registry.");
    return false;
}

void TfrmRegistryEditor::closeEvent(QCloseEvent* event) {
    const std::string key = CurrentKey();
    // Saves the current key under the editor's key for main to reopen on the next start. Nothing
    // is saved when Computer is current, and the result of the write is ignored.
    if (!key.empty()) {
        registry_.WriteValue(TRootKey::CurrentUser, kEditorKey,
                             TRegValue::FromString("LastKey", key));
    }
    QMainWindow::closeEvent(event);
}

} // namespace driftscope
