// Walks over the objects of a list and over the trees that groups, connected paths and symbols
// make of their members.
//
// A list is walked by its count in drawing order (bottom first). The next object is taken
// before the visit runs, so a visit may unlink or relink the object it is given, but no other.
// A list does not own the constness of its objects: they are given as the list holds them.
// A tree walk visits the object, then, when `enter` accepts the object, the trees of its
// members in order: depth first, every object before its members. `enter` is asked after the
// visit, so it sees what the visit changed.
#pragma once

#include <kstore/drawing.h>
#include <windows.h>

// Groups and connected paths (2, 17, 20): the kinds whose members are objects of the drawing's
// own, where symbols' members are their graphics.
inline bool IsGroupOrPath(BYTE kind) {
    return kind == KIND_GROUP || kind == KIND_CLOSED_PATH || kind == KIND_OPEN_PATH;
}

namespace objectwalk {

// The list's objects in order while `goOn` says true; false when it stopped.
template <class GoOn>
bool WalkList(const ObjectList& list, GoOn&& goOn) {
    DrawingObject* object = list.first;
    const WORD count = list.count;
    for (WORD i = 0; i < count && object; ++i) {
        DrawingObject* next = object->next;
        if (!goOn(*object)) {
            return false;
        }
        object = next;
    }
    return true;
}

template <class Object, class Enter, class GoOn>
bool WalkTree(Object& object, Enter& enter, GoOn& goOn) {
    if (!goOn(object)) {
        return false;
    }
    auto* members = enter(object) ? object.Members() : nullptr;
    return !members ||
           WalkList(*members, [&](Object& member) { return WalkTree(member, enter, goOn); });
}

}  // namespace objectwalk

// Every object of the list.
template <class Visit>
void ForEachInList(const ObjectList& list, Visit&& visit) {
    objectwalk::WalkList(list, [&](DrawingObject& o) {
        visit(o);
        return true;
    });
}

// True at the first object of the list that passes `test`; the walk stops there.
template <class Test>
bool AnyInList(const ObjectList& list, Test&& test) {
    return !objectwalk::WalkList(list, [&](DrawingObject& o) { return !test(o); });
}

// Every object of the tree, entering the objects `enter` accepts.
template <class Object, class Enter, class Visit>
void ForEachInTree(Object& object, Enter&& enter, Visit&& visit) {
    auto goOn = [&](Object& o) {
        visit(o);
        return true;
    };
    objectwalk::WalkTree(object, enter, goOn);
}

// True at the first object of the tree that passes `test`; the walk stops there.
template <class Object, class Enter, class Test>
bool AnyInTree(Object& object, Enter&& enter, Test&& test) {
    auto goOn = [&](Object& o) { return !test(o); };
    return !objectwalk::WalkTree(object, enter, goOn);
}

// True when every object of the tree passes `test`; the walk stops at the first that fails.
template <class Object, class Enter, class Test>
bool AllInTree(Object& object, Enter&& enter, Test&& test) {
    auto goOn = [&](Object& o) { return bool(test(o)); };
    return objectwalk::WalkTree(object, enter, goOn);
}

// The trees most walks want: groups and connected paths are entered, symbols are visited but
// not entered.
inline bool EntersGroupOrPath(const DrawingObject& object) {
    return IsGroupOrPath(object.kind);
}
template <class Object, class Visit>
void ForEachInGroupTree(Object& object, Visit&& visit) {
    ForEachInTree(object, EntersGroupOrPath, visit);
}
template <class Object, class Test>
bool AnyInGroupTree(Object& object, Test&& test) {
    return AnyInTree(object, EntersGroupOrPath, test);
}
template <class Object, class Test>
bool AllInGroupTree(Object& object, Test&& test) {
    return AllInTree(object, EntersGroupOrPath, test);
}
