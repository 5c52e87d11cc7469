// The native build changes no file by handle on its machine: its tests put a model underneath.
#include "errors.h"
#include "file_objects.h"

namespace Ravenquill::FileSystem {
namespace {

class FileObjectsOfNoMachine final : public FileObjects {
public:
    std::unique_ptr<FileObject> Open(const std::wstring&, OpenIntent, Protection, FileObject*) override {
        Unsupported();
    }
    bool CreateFolder(const std::wstring&, Protection) override { Unsupported(); }

private:
    [[noreturn]] static void Unsupported() {
        throw NotSupportedException(L"Установка и удаление программ возможны только в Windows.");
    }
};

}  // namespace

FileObjects& FileObjects::ThisMachine() {
    static FileObjectsOfNoMachine objects;
    return objects;
}

}  // namespace Ravenquill::FileSystem
