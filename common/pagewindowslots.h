#pragma once
#include "common/querystring.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace common {

struct webFormSlot {
    int inUse = 0;  // 1 while a window lives in the slot
    QString windowKey;
};

// The definition pages' search of one window: the statements with "?"
// markers, their values and the query they were made for. It lives beside
// the window's pairs, never in them, so no page can hand a statement back.
struct pageSearch {
    QString queryName;
    QString sql;
    QString sqlCount;
    QStringList values;

    bool isSet() const { return !sql.isEmpty(); }
};

// A window's page parameters, kept between its clicks.
struct webFormParam {
    ParamPairs params;
    pageSearch search;
};

// The page-window registry of a program: three lists of one length, slots
// numbered from 1 (entry 0 of each list is never used), at most one slot in
// use per window key (ignoring case). Slots are never removed; a window's
// pointer goes null when the window is deleted. Window is the program's page
// window class.
template <typename Window>
struct PageWindowSlots {
    QList<QPointer<Window>> webForms;
    QList<webFormSlot> webFormSlots;
    QList<webFormParam> webFormParams;
    // The page window that was activated last.
    int currentWebIndex = 0;

    // The number of slots, free or in use; 0 before the first window.
    int getWebWindowCount() const {
        const int n = int(webForms.size()) - 1;
        return n > 0 ? n : 0;
    }
    // The first slot in use for the key, 0 when there is none.
    int openSlotOf(const QString& key) const {
        for (int i = 1; i <= getWebWindowCount(); ++i)
            if (inUseFor(i, key))
                return i;
        return 0;
    }
    // Every slot in use for the key; none for an empty key.
    QList<int> openSlotsOf(const QString& key) const {
        QList<int> out;
        if (key.isEmpty())
            return out;
        for (int i = 1; i <= getWebWindowCount(); ++i)
            if (inUseFor(i, key))
                out << i;
        return out;
    }
    // A slot for a new window of the key: the first free one (its parameters
    // kept as they were), else a new one at the end. Marked in use; the
    // caller puts the window in.
    int claimSlot(const QString& key) {
        int i = 0;
        for (int k = 1; k <= getWebWindowCount() && !i; ++k)
            if (webFormSlots.value(k).inUse == 0)
                i = k;
        if (!i) {
            if (webForms.isEmpty()) {  // the first window: entry 0 stays unused
                webForms = {nullptr};
                webFormSlots = {webFormSlot{}};
                webFormParams = {webFormParam{}};
            }
            webForms.append(nullptr);
            webFormSlots.append(webFormSlot{});
            webFormParams.append(webFormParam{});
            i = getWebWindowCount();
        }
        webFormSlots[i].inUse = 1;
        webFormSlots[i].windowKey = key;
        return i;
    }
    // The slot is free again (its window was closed); an index outside the
    // slots does nothing.
    void freeSlot(int i) {
        if (i > 0 && i < webFormSlots.size())
            webFormSlots[i].inUse = 0;
    }
    bool inUseFor(int i, const QString& key) const {
        const webFormSlot s = webFormSlots.value(i);
        return s.inUse == 1 && s.windowKey.compare(key, Qt::CaseInsensitive) == 0;
    }
    // The key of a slot, "" outside the slots.
    QString windowKeyOf(int i) const { return webFormSlots.value(i).windowKey; }
};

}  // namespace common
