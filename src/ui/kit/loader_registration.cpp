#include "ui/kit/loader_registration.h"

#include <vector>

namespace vexo {

namespace {

// Made on the first registration, whichever file's constant that is.
std::vector<const LoaderRegistration *> &registrations()
{
    static std::vector<const LoaderRegistration *> list;
    return list;
}

} // namespace

LoaderRegistration::LoaderRegistration(const char *section) : m_section(section) { registrations().push_back(this); }

LoaderRegistration::~LoaderRegistration() { std::erase(registrations(), this); }

QList<const LoaderRegistration *> LoaderRegistration::all()
{
    return QList<const LoaderRegistration *>(registrations().cbegin(), registrations().cend());
}

} // namespace vexo
