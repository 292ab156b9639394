#pragma once

#include <QStackedWidget>

#include <functional>

class QComboBox;
class QLineEdit;

namespace quiv::console {

// The chooser of a record by its name, whose place a box takes while a new record's name is
// typed (User and Menu Group Maintenance): the combo box "cmb" + `name` and the box "txt" +
// `name`, as wide as the row allows.
class NameChooser : public QStackedWidget
{
public:
    // `chosen` runs as the command "cmb<name>_Click" with the name picked, `typed` with each
    // edit of the box; neither while the window fills its widgets (`filling`).
    NameChooser(const QString &name, const bool &filling,
                std::function<void(const QString &)> chosen,
                std::function<void(const QString &)> typed, QWidget *parent);

    QComboBox *chooser() const { return m_chooser; }
    QLineEdit *box() const { return m_box; }

    // The names to choose from with `current` chosen, and the box with `typedName`, shown in
    // the chooser's place while a new name is typed.
    void fill(const QStringList &names, const QString &current, bool typing,
              const QString &typedName);

private:
    QComboBox *m_chooser;
    QLineEdit *m_box;
};

} // namespace quiv::console
