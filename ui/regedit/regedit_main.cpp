// driftscope-regedit: the registry editor of Driftscope's registry store.
#include "platform/registry.h"
#include "ui/regedit/registry_editor.h"

#include <QApplication>

#include <exception>
#include <iostream>

// Opens the system registry store and shows the editor. It then reopens the key that the editor's
// closeEvent saved as LastKey. Any exception during setup or in the event loop is printed and
// gives exit code 1.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    try {
        const auto registry = driftscope::OpenSystemRegistry();
        driftscope::TfrmRegistryEditor window(*registry);
        const auto last =
            registry->ReadValue(driftscope::TRootKey::CurrentUser,
                                driftscope::TfrmRegistryEditor::kEditorKey, "LastKey");
        window.show();
        if (last.Ok()) {
            window.OpenAt(last.value.AsString());
        }
        return app.exec();
    } catch (const std::exception& error) {
        std::cerr << "driftscope-regedit: " << error.what() << "\n";
        return 1;
    }
}
