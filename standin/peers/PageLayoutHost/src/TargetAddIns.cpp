/*
 * Installs a plug-in's target add-ins by target name. Each one becomes a suite on the abstract
 * selection boss, a concrete implementation for the layout, text or default selection, or a
 * document implementation. It then registers each declared provider and responder pair as a
 * responder service. A target name outside the listed ones is skipped without error.
 */
#include "TargetAddIns.h"

#include "standin/pagelayout.h"
#include "standin/pagelayout/layout.h"
#include "standin/pagelayout/model.h"

namespace page_layout_host {

using standin::pagelayout::ConcreteSelection;
using standin::pagelayout::Layout;
using standin::pagelayout::Model;

void InstallTargetAddIns(const Declarations& declarations, const std::map<uint32_t, ImplementationEntry>& table)
{
    for (const auto& [target, implementation] : declarations.targetAddIns) {
        // table.at throws std::out_of_range for an absent ID, so every named ID must be in the
        // table.
        const ImplementationEntry& entry = table.at(implementation.implementationID);
        const PMIID iid(implementation.interfaceID);
        // Whether the interface is the selection extension; the concrete selection is told this.
        const bool extension = iid == ISelectionExtension::kDefaultIID;
        if (target == "abstractselection")
            Layout::AddSelectionSuite(iid, entry.create(Layout::SelectionBoss()), entry.destroy);
        else if (target == "layoutselection")
            Layout::AddConcreteImplementation(ConcreteSelection::Layout, iid, entry, extension);
        else if (target == "textselection")
            Layout::AddConcreteImplementation(ConcreteSelection::Text, iid, entry, extension);
        else if (target == "defaultselection")
            Layout::AddConcreteImplementation(ConcreteSelection::Defaults, iid, entry, extension);
        else if (target == "document")
            Model::AddDocumentImplementation(iid, entry);
    }
    for (const auto& service : declarations.services)
        Model::AddResponderService(table.at(service.providerID), table.at(service.responderID));
}

}
