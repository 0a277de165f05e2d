#pragma once

namespace clinic {

// Makes the child register's windows known by name ("frmUser").
void registerChildRegister();

}  // namespace clinic
