#pragma once
// The product's registration document: its header fields.

#include <VoRegDocument.h>

class ProdRegDocument : public VoRegDocument {
public:
    ProdRegDocument* init() override;
    void setUpHeaders() override;
};
