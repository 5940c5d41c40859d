#pragma once

#include <QMap>
#include <QString>
#include <stdexcept>

namespace korva {

// A control array: controls of one name told apart by their Index.
//
//   ControlArray<PictureBox> Picture3;
//   Picture3.add(new PictureBox(this, "Picture3", 0));
//   Picture3(0)->setBackColor(Qt::white);   // or Picture3[0]
//   for (PictureBox *p : Picture3) ...       // in index order
//
// The array does not own the controls (their container does).
template<class T> class ControlArray
{
public:
    T *add(T *control)
    {
        m_items.insert(control->Index(), control);
        return control;
    }
    void remove(int index) { m_items.remove(index); }

    // Throws std::out_of_range for an index without a control, as the old
    // runtime raised "Control array element does not exist".
    T *operator()(int index) const
    {
        const auto it = m_items.constFind(index);
        if (it == m_items.cend())
            throw std::out_of_range("Control array element " + std::to_string(index) + " does not exist");
        return it.value();
    }
    T *operator[](int index) const { return (*this)(index); }

    bool contains(int index) const { return m_items.contains(index); }
    int count() const { return static_cast<int>(m_items.size()); }
    int LBound() const { return m_items.isEmpty() ? 0 : m_items.firstKey(); }
    int UBound() const { return m_items.isEmpty() ? -1 : m_items.lastKey(); }

    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

private:
    QMap<int, T *> m_items;
};

} // namespace korva
