#include "core/ArraySorter.h"

// The program's sorter is compiled once here; DragPic only needs to be declared.
template class ArraySorterOf<DragPic>;
