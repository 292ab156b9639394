#pragma once

// The controls by name only, Qt's and the forms' own date box, for the entry forms' headers that
// keep them by pointer without the widgets' own headers.

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace quiv::desk::common {
class DatePicker;
}
