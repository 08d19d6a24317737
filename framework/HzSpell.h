#pragma once

#include <QObject>
#include <QString>

// Converts Chinese text to pinyin: the full spelling and the initials that
// fill the mnemonic (py) column of master records. Works per GBK character
// with a constant table, so a character always gets the same syllable.
class THzSpell : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString HzText READ HzText WRITE setHzText)
    Q_PROPERTY(QString HzSpell READ HzSpell)
    Q_PROPERTY(QString PyHead READ PyHead)

public:
    explicit THzSpell(QObject *parent = nullptr);

    QString HzText() const;
    void setHzText(const QString &Value);

    // Full spelling: the pieces of all characters joined by single blanks.
    QString HzSpell() const;
    // Initials: the first letter of each character's piece, no separators.
    QString PyHead() const;

    // The initials of Text, as PyHead gives them; needs no instance.
    static QString PyHeadOfText(const QString &Text);
    // The full spelling of Text, as HzSpell gives it.
    static QString SpellOfText(const QString &Text);

private:
    QString FHzText;
    mutable QString FHzSpell; // empty = not computed
    mutable QString FPyHead;  // empty = not computed
};
