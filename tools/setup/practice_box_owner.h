/*
 * Whose Zendro40.DLL lies in a folder: ours (the practice box) or the
 * vendor's (or anyone else's). Told by the version resource, which names
 * the practice box in InternalName, so that a renamed or resized build of
 * ours is still known and no other library is ever taken for it.
 */
#ifndef PRACTICE_BOX_OWNER_H
#define PRACTICE_BOX_OWNER_H

#include <string>

enum practice_box_owner { owner_ours = 0, owner_other = 1, owner_no_file = 2 };

practice_box_owner zendro40_owner(const std::string& path);

#endif
