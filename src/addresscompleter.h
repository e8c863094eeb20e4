// The address field's completer: every stored address to complete from, a list that keeps up.
#pragma once

class QAbstractItemModel;
class QCompleter;
class QObject;

// A completer over `model` with Qt's own matching (entries that start with the typed text, in
// their letter case). Its list lays out one row for all, not each of thousands of long addresses
// at every key, and shows an address longer than the list is wide cut with "…"; the model keeps
// the whole address, which is what a chosen entry puts in the field.
QCompleter *addressCompleter(QAbstractItemModel *model, QObject *parent);
