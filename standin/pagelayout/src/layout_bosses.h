#pragma once
// Makers of the layout objects' bosses (one reference for the caller).

#include "standin/pagelayout/boss.h"
#include "standin/pagelayout/layout.h"

namespace standin::pagelayout {

Boss* NewSpreadBoss(IDataBase* db, UID uid);
Boss* NewItemBoss(IDataBase* db, UID uid, ItemKind kind);
Boss* NewTextContentBoss(IDataBase* db, UID uid, bool onPath);
Boss* NewStoryBoss(IDataBase* db, UID uid);

}
