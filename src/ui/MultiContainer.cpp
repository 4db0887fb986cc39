/*
 * Creates each page as a heap container of the widget's size and deletes them all with the widget.
 */
#include "ui/MultiContainer.h"

MultiContainer::MultiContainer(int w, int h, int pages) : Component(w, h, false), size(pages)
{
    containers.reserve(size_t(pages));
    for (int i = 0; i < pages; ++i)
        containers.push_back(new Container(w, h));
}

MultiContainer::~MultiContainer()
{
    for (Container* page : containers)
        delete page;
}
