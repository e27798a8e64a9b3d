#pragma once

#include <string>

namespace tavrine::store {

// The kind of a node: the value of its "图标" field and the index of its picture.
enum class NodeKind { Folder = 0, Code, Command, Interface, ClassModule, Method, Constant, Type };
inline constexpr int kNodeKindCount = 8;

// Field numbers of a NodeRecord in the store, counted from 1.
namespace field {
inline constexpr int Name = 1;      // "名称", text of 100 bytes
inline constexpr int Parent = 2;    // "上级", the parent's tree index, −1 at the top level
inline constexpr int Icon = 3;      // "图标", the NodeKind
inline constexpr int Code = 4;      // "代码", memo
inline constexpr int Expanded = 5;  // "展开", logical
inline constexpr int Remark = 6;    // "备注", memo
}  // namespace field

inline constexpr int kNameWidth = 100;

// One store record.
struct NodeRecord {
    std::string name;
    int parent = -1;
    int icon = 0;
    std::string code;
    bool expanded = false;
    std::string remark;
};

// The term of a kind used in menus ("父夹" …) and the default name of a new node ("新父夹" …),
// as GBK bytes; `kind` must be 0 to 7.
const std::string& kindTerm(int kind);
const std::string& defaultNodeName(int kind);

}  // namespace tavrine::store
