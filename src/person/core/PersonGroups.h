#pragma once

#include <QString>

namespace zz {

// The group and sub-group current when the group window last closed (0 =
// none). An opener may set them beforehand to preselect a pair.
inline int ChosenGroupCode = 0;
inline int ChosenSubGroupCode = 0;

// The two-level classification of persons: person_group and person_sub_group.
// New codes are the largest + 1 (1 on an empty table); sub-groups are
// numbered over all groups. A code is taken and its row inserted in one
// transaction under a per-table advisory lock, so two workstations never get
// the same code.
namespace PersonGroups {

int nextGroupCode();
int nextSubGroupCode();

// Inserts a group / a sub-group of codeGroup; returns the new code.
int addGroup(const QString& name);
int addSubGroup(int codeGroup, const QString& name);

void renameGroup(int codeGroup, const QString& name);
void renameSubGroup(int codeSubGroup, const QString& name);

void deleteGroup(int codeGroup);
void deleteSubGroup(int codeSubGroup);

} // namespace PersonGroups

} // namespace zz
