#include "ui/KNameMenu.h"

KNameMenu::KNameMenu(int w, int h, DropCallback fn) : KDropMenu(w, h, fn)
{
    color1 = glm::vec3(0.0f, 0.2f, 0.0f);
    color2 = glm::vec3(0.2f, 0.0f, 0.0f);
    refreshVAO(true);
}

void KNameMenu::setEditable(bool value)
{
    editable = value;
}

std::string KNameMenu::getName() const
{
    if (const auto* row = dynamic_cast<const TextItem*>(getItem()))
        return row->getText();
    return "";
}
