#pragma once
// Owning pointer arrays and the small operations they all share.
//
// An owning array is a std::vector<std::unique_ptr<T>>: removing an element or
// destroying the array deletes the element through its (virtual) destructor.
// Null slots are allowed and skipped by the deleting operations. The accessors
// also serve non-owning arrays of raw pointers.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
using OwningPtrArray = std::vector<std::unique_ptr<T>>;

namespace ptr_array_detail {

template <class Array>
using Element = std::remove_reference_t<decltype(*std::to_address(std::declval<const Array&>()[0]))>;

}  // namespace ptr_array_detail

// Deletes every element and frees the storage. Polymorphic elements go through
// their virtual destructor, so the three names do the same.
template <class T, class D>
void PtrArrayDeleteAll(std::vector<std::unique_ptr<T, D>>& array)
{
    // Elements may reach back into the array while they are destroyed: take them out first.
    std::vector<std::unique_ptr<T, D>> doomed;
    doomed.swap(array);
    doomed.clear();
}

template <class T, class D>
void PtrArrayDeleteAllObjects(std::vector<std::unique_ptr<T, D>>& array)
{
    PtrArrayDeleteAll(array);
}

template <class T, class D>
void PtrArrayDeleteAllItems(std::vector<std::unique_ptr<T, D>>& array)
{
    PtrArrayDeleteAll(array);
}

// Deletes and removes the element at 0 <= index < size; any other index does nothing.
// True when an element was removed.
template <class T, class D>
bool PtrArrayDeleteItemAt(std::vector<std::unique_ptr<T, D>>& array, std::ptrdiff_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= array.size())
        return false;
    array.erase(array.begin() + index);
    return true;
}

// The last element, or null for an empty array.
template <class Array>
auto PtrArrayGetLast(const Array& array) -> ptr_array_detail::Element<Array>*
{
    if (array.empty())
        return nullptr;
    return std::to_address(array.back());
}

// The element, or null when the index is negative or not below the size.
template <class Array>
auto PtrArrayGetAtOrNull(const Array& array, std::ptrdiff_t index) -> ptr_array_detail::Element<Array>*
{
    if (index < 0 || static_cast<std::size_t>(index) >= array.size())
        return nullptr;
    return std::to_address(array[static_cast<std::size_t>(index)]);
}

// The wrapped index of a closed ring of size elements: below 0 counts from the
// end, at or above the size starts again at the front, any number of turns either
// way. -1 for an empty ring.
inline std::ptrdiff_t WrapRingIndex(std::ptrdiff_t index, std::size_t size)
{
    if (size == 0)
        return -1;
    const auto n = static_cast<std::ptrdiff_t>(size);
    const std::ptrdiff_t r = index % n;
    return r < 0 ? r + n : r;
}

// Element access of closed point and segment lists: index -1 is the last element,
// index size the first. Null for an empty array.
template <class Array>
auto PtrArrayGetAtWrapped(const Array& array, std::ptrdiff_t index) -> ptr_array_detail::Element<Array>*
{
    const std::ptrdiff_t i = WrapRingIndex(index, array.size());
    if (i < 0)
        return nullptr;
    return std::to_address(array[static_cast<std::size_t>(i)]);
}
