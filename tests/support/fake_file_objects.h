#pragma once
// Files, folders and links in memory under the held-folder rules, with an attacker: a test can
// swap a level of a path for a link at two moments of each change, as a standard user's program
// could: before the target is opened and checked, and between the check and the change. The model
// behaves as the system does where the rules can tell: a path is resolved through every link but
// the last level's (unless asked), an object keeps its identity when renamed, and a folder cannot
// be renamed while it, or anything in it, is open without delete sharing; an open for deletion and
// one that shuts deletion out exclude each other, as the system's sharing does.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/errors.h"
#include "core/common/file_objects.h"
#include "core/common/path.h"

namespace Ravenquill::Testing {

class FakeFileObjects final : public FileSystem::FileObjects {
public:
    // The one drive's root, under which every path of the model lies ('\\' between its levels).
    static constexpr std::wstring_view Root = L"C:\\";

    enum class Moment { BeforeOpen, AfterCheck };

    struct Node {
        enum class Kind { File, Folder, Link } Type = Kind::File;
        std::string Content;
        // A link's target, a full path.
        std::wstring Target;
        bool ReadOnly = false;
        FileSystem::Protection Protection = FileSystem::Protection::Inherited;
    };

    FakeFileObjects() { Put(std::wstring(Root), Node{Node::Kind::Folder}); }

    // Called at each moment with the path the rules named; a test swaps levels here.
    std::function<void(const std::wstring& path, Moment moment)> OnMoment;
    // The paths of the objects deleted, as they were named when deleted.
    std::vector<std::wstring> Deleted;

    void AddFolder(const std::wstring& path) {
        if (names_.contains(path)) return;
        AddFolder(Path::GetDirectoryName(path));
        Put(path, Node{Node::Kind::Folder});
    }
    void AddFile(const std::wstring& path, std::string content, bool readOnly = false) {
        AddFolder(Path::GetDirectoryName(path));
        Node node{Node::Kind::File, std::move(content)};
        node.ReadOnly = readOnly;
        Put(path, std::move(node));
    }
    void AddLink(const std::wstring& path, const std::wstring& target) {
        AddFolder(Path::GetDirectoryName(path));
        Put(path, Node{Node::Kind::Link, {}, target});
    }
    // Renames the level away (if there) and puts a link to the target in its place; false where the system
    // would refuse the rename (the level, or something in it, held without delete sharing).
    bool SwapForLink(const std::wstring& level, const std::wstring& target) {
        if (Pinned(level)) return false;
        // A name not there yet becomes a link all the same.
        MoveNames(level, level + L".moved");
        Put(level, Node{Node::Kind::Link, {}, target});
        return true;
    }

    std::optional<std::string> Content(const std::wstring& path) const {
        const auto found = names_.find(path);
        if (found == names_.end() || nodes_.at(found->second).Type != Node::Kind::File) return std::nullopt;
        return nodes_.at(found->second).Content;
    }
    const Node* Find(const std::wstring& path) const {
        const auto found = names_.find(path);
        return found == names_.end() ? nullptr : &nodes_.at(found->second);
    }
    // Every name with its kind and content, to compare a part of the model before and after.
    std::map<std::wstring, std::string> Snapshot(const std::wstring& folder) const {
        std::map<std::wstring, std::string> shot;
        for (const auto& [path, id] : names_)
            if (path == folder || path.starts_with(folder + L"\\"))
                shot[path] = std::to_string(static_cast<int>(nodes_.at(id).Type)) + ":" + nodes_.at(id).Content;
        return shot;
    }

    // The model resolves every path from the top, as the system does without a folder's handle:
    // the rules must be safe also where the system cannot open relative to one.
    std::unique_ptr<FileSystem::FileObject> Open(const std::wstring& path, FileSystem::OpenIntent intent,
                                                 FileSystem::Protection protection, FileSystem::FileObject*) override {
        using FileSystem::OpenIntent;
        if (OnMoment) OnMoment(path, Moment::BeforeOpen);
        const std::wstring real = Resolve(path, intent == OpenIntent::HoldFollowing);
        // Every open but Change shuts others' deletion out; all but the holds delete themselves.
        const bool pins = intent != OpenIntent::Change && intent != OpenIntent::Inspect;
        const bool deletes =
            intent != OpenIntent::Hold && intent != OpenIntent::HoldFollowing && intent != OpenIntent::Inspect;
        const auto found = names_.find(real);
        if (intent == OpenIntent::CreateNew) {
            if (found != names_.end()) return nullptr;
            Node node{Node::Kind::File};
            node.Protection = protection;
            return std::make_unique<Object>(*this, Put(real, std::move(node)), pins, deletes);
        }
        if (found == names_.end()) return nullptr;
        const Node& node = nodes_.at(found->second);
        if (intent == OpenIntent::WriteExisting && (node.Type == Node::Kind::Folder || node.ReadOnly))
            throw UnauthorizedAccessException(L"Отказано в доступе. : " + path);
        if ((deletes && pins_.contains(found->second)) || (pins && deleters_.contains(found->second)))
            throw SharingViolationException(L"Процесс не может получить доступ к файлу. : " + path,
                                            SharingViolationCode);
        return std::make_unique<Object>(*this, found->second, pins, deletes);
    }

    bool CreateFolder(const std::wstring& path, FileSystem::Protection protection) override {
        const std::wstring real = Resolve(path, false);
        if (names_.contains(real)) return false;
        Node node{Node::Kind::Folder};
        node.Protection = protection;
        Put(real, std::move(node));
        return true;
    }

private:
    class Object final : public FileSystem::FileObject {
    public:
        Object(FakeFileObjects& model, int id, bool pins, bool deletes)
            : model_(model), id_(id), pins_(pins), deletes_(deletes) {
            if (pins_) ++model_.pins_[id_];
            if (deletes_) ++model_.deleters_[id_];
        }
        ~Object() override { Close(); }
        FileSystem::ObjectInfo Info() override {
            const Node& node = model_.nodes_.at(id_);
            return {node.Type == Node::Kind::Folder || (node.Type == Node::Kind::Link && IsFolderLink()),
                    node.Type == Node::Kind::Link};
        }
        std::wstring FinalPath() override {
            const std::wstring path = model_.PathOf(id_);
            if (model_.OnMoment) model_.OnMoment(path, Moment::AfterCheck);
            return path;
        }
        std::vector<FileSystem::FolderEntry> List() override {
            std::vector<FileSystem::FolderEntry> entries;
            const std::wstring folder = model_.PathOf(id_);
            for (const auto& [path, id] : model_.names_)
                if (Path::GetDirectoryName(path) == folder && path != folder)
                    entries.push_back({std::wstring(Path::GetFileName(path))});
            return entries;
        }
        void Delete() override {
            const std::wstring path = model_.PathOf(id_);
            for (const auto& [name, id] : model_.names_)
                if (name.starts_with(path + L"\\")) throw IOException(L"Папка не пуста. : " + path, 145);
            model_.names_.erase(path);
            model_.Deleted.push_back(path);
        }
        void Rename(const std::wstring& fullPath, bool replace, FileSystem::FileObject&) override {
            const std::wstring target = model_.Resolve(fullPath, false);
            if (const auto there = model_.names_.find(target); there != model_.names_.end()) {
                if (!replace) throw IOException(L"Файл уже существует. : " + fullPath, 183);
                if (model_.nodes_.at(there->second).Type == Node::Kind::Folder)
                    throw UnauthorizedAccessException(L"Отказано в доступе. : " + fullPath);
                model_.names_.erase(there);
            }
            model_.MoveNames(model_.PathOf(id_), target);
        }
        void SetNormalAttributes() override { model_.nodes_.at(id_).ReadOnly = false; }
        void Truncate() override { model_.nodes_.at(id_).Content.clear(); }
        void Write(std::span<const std::byte> bytes) override {
            model_.nodes_.at(id_).Content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        void Close() override {
            if (pins_ && --model_.pins_[id_] == 0) model_.pins_.erase(id_);
            if (deletes_ && --model_.deleters_[id_] == 0) model_.deleters_.erase(id_);
            pins_ = deletes_ = false;
        }

    private:
        bool IsFolderLink() const {
            const auto target = model_.names_.find(model_.nodes_.at(id_).Target);
            return target != model_.names_.end() && model_.nodes_.at(target->second).Type == Node::Kind::Folder;
        }
        FakeFileObjects& model_;
        int id_;
        bool pins_;
        bool deletes_;
    };

    int Put(const std::wstring& path, Node node) {
        const int id = next_++;
        nodes_[id] = std::move(node);
        names_[path] = id;
        return id;
    }
    std::wstring PathOf(int id) const {
        for (const auto& [path, node] : names_)
            if (node == id) return path;
        // Deleted: named by nothing.
        return L"C:\\<deleted>";
    }
    void MoveNames(const std::wstring& from, const std::wstring& to) {
        std::vector<std::pair<std::wstring, int>> moved;
        for (auto it = names_.begin(); it != names_.end();) {
            if (it->first == from || it->first.starts_with(from + L"\\")) {
                moved.emplace_back(to + it->first.substr(from.size()), it->second);
                it = names_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [path, id] : moved) names_[path] = id;
    }
    bool Pinned(const std::wstring& level) const {
        return std::any_of(pins_.begin(), pins_.end(), [&](const auto& pin) {
            const std::wstring path = PathOf(pin.first);
            return path == level || path.starts_with(level + L"\\");
        });
    }
    // The real path: every link on the way followed, the last level's only if asked. A missing
    // folder on the way fails as the system's open does.
    std::wstring Resolve(const std::wstring& path, bool followLast) const {
        if (path == Root) return path;
        if (!path.starts_with(Root))
            throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + path, 3);
        std::wstring real(Root.substr(0, 2));
        std::size_t start = Root.size();
        while (start <= path.size()) {
            std::size_t end = path.find(L'\\', start);
            if (end == std::wstring::npos) end = path.size();
            const bool last = end == path.size();
            real += L"\\" + path.substr(start, end - start);
            const auto found = names_.find(real);
            if (found == names_.end()) {
                if (!last) throw DirectoryNotFoundException(L"Системе не удается найти указанный путь. : " + path, 3);
            } else if (nodes_.at(found->second).Type == Node::Kind::Link && (!last || followLast)) {
                real = nodes_.at(found->second).Target;
            }
            start = end + 1;
        }
        return real;
    }

    std::map<std::wstring, int> names_;
    std::map<int, Node> nodes_;
    // Open handles per object: those that shut others' deletion out, and those open for deletion.
    std::map<int, int> pins_;
    std::map<int, int> deleters_;
    int next_ = 1;
};

}  // namespace Ravenquill::Testing
