#pragma once

#include "client/ActionStrip.h"
#include "client/EntryWindow.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QKeyEvent;
class QPushButton;
class QVBoxLayout;

namespace quiv {
class Dialogs;
namespace grid {
class GridView;
class clsExtendedMatching;
} // namespace grid
} // namespace quiv

namespace quiv::client {

// The list window of both programs: the strip of buttons (ActionStrip) over a read-only grid of
// rows in bold 10 points, the grid's keys (find, open, type-ahead), its layout saved to the
// list's file when the user changes it, and the rows still loading let go when it closes. Each
// program's list adds its queries, what its buttons and rows open, and its layout files.
class ListWindow : public EntryWindow<QWidget>
{
    Q_OBJECT

public:
    ~ListWindow() override;

    // Caption and visibility of an action button (0 to 4); the window loads first.
    void setAction(int index, bool visible, const QString &caption = {});

    // Buttons 0 to 4 of the strip.
    virtual void cmdAction_Click(int index) = 0;
    // Separator 0 tells the record count.
    virtual void cmdSeparator_Click(int index) = 0;
    // Ctrl+F.
    virtual void find() = 0;
    // Double click or Enter.
    virtual void openChosenRow() = 0;
    // The layout file of the shown query; empty when none is kept.
    virtual QString layoutFilePath() const = 0;

    // The window's type-ahead matcher (made when the window loads).
    grid::clsExtendedMatching *typeAhead() const { return m_typeAhead.get(); }

    std::array<QPushButton *, 5> cmdAction{};
    std::array<QPushButton *, 4> cmdSeparator{};
    QWidget *Picture1 = nullptr;
    grid::GridView *gridSearch = nullptr;

protected:
    // The strip as the program has it; the grid's font is `fontFamily` where one is named, else
    // the grid's own.
    ListWindow(ActionStrip::Height height, const QString &fontFamily, QWidget *parent);

    // Loads the window at its first showing or use after it was made or closed.
    virtual void ensureLoaded() = 0;
    // The columns of a query just bound: captions, formats and hidden keys.
    virtual void initialiseLayout() = 0;
    // A button's caption or visibility changed.
    virtual void actionsChanged() {}
    // Rows still on their way are not wanted any more; a kept window loads afresh when shown.
    void closing() override;

    // A key typed in the list's view: Ctrl+F finds, Ctrl or Alt with any other key only keeps
    // the focus in the view, Enter opens the chosen row, and the rest goes to the type-ahead,
    // whose characters reach `press`. Commands report their failures through `dialogs`, or the
    // program's when none is given. True when the key is used up.
    bool listKey(const QKeyEvent &key, QWidget &view, Dialogs *dialogs,
                 const std::function<void(int character)> &press);
    void saveLayout();

    QVBoxLayout *m_layout = nullptr;
    std::unique_ptr<grid::clsExtendedMatching> m_typeAhead;
    bool m_loaded = false;
};

} // namespace quiv::client
