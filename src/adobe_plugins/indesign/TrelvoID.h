/*
 * Collects the numeric IDs the plug-in registers with the host: interface IDs, the plug-in ID,
 * implementation IDs, menu action IDs, the configure dialog's resource ID and the About text's
 * string key. Within each kind the values count up from 0xC2D00. PMIID, ImplementationID and
 * ActionID are distinct types, so one number can appear in several kinds without clashing.
 */
#pragma once
// The plug-in's interface and implementation IDs that the host's declarations name.

#include "standin/pagelayout.h"

// Must stay equal to ITrelvoSuite::kDefaultIID, which holds the same value.
inline constexpr PMIID IID_ITRELVOSUITE { 0xC2D00 };
inline constexpr PMIID IID_ITRELVODOCOBSERVER { 0xC2D01 };
inline constexpr PMIID IID_ITRELVOWINDOWSWITCHOBSERVER { 0xC2D02 };

inline constexpr PluginID kTrelvoPluginID { 0xC2D00 };

// Each CREATE_PMINTERFACE call names one of these, so a new implementation needs the next unused
// value.
inline constexpr ImplementationID kTrelvoActionComponentImpl { 0xC2D00 };
inline constexpr ImplementationID kTrelvoDialogControllerImpl { 0xC2D01 };
inline constexpr ImplementationID kTrelvoDialogObserverImpl { 0xC2D02 };
inline constexpr ImplementationID kTrelvoScriptProviderImpl { 0xC2D03 };
inline constexpr ImplementationID kTrelvoSuiteASBImpl { 0xC2D04 };
inline constexpr ImplementationID kTrelvoSuiteLayoutCSBImpl { 0xC2D05 };
inline constexpr ImplementationID kTrelvoSuiteLayoutSelectionExtImpl { 0xC2D06 };
inline constexpr ImplementationID kTrelvoSuiteTextCSBImpl { 0xC2D07 };
inline constexpr ImplementationID kTrelvoSuiteTextSelectionExtImpl { 0xC2D08 };
inline constexpr ImplementationID kTrelvoSuiteDefaultCSBImpl { 0xC2D09 };
inline constexpr ImplementationID kTrelvoSuiteDefaultSelectionExtImpl { 0xC2D0A };
inline constexpr ImplementationID kTrelvoDocResponderImpl { 0xC2D0B };
inline constexpr ImplementationID kTrelvoDocServiceProviderImpl { 0xC2D0C };
inline constexpr ImplementationID kTrelvoGenericDocObserverImpl { 0xC2D0D };
inline constexpr ImplementationID kTrelvoStartupShutdownImpl { 0xC2D0E };
inline constexpr ImplementationID kTrelvoWindowSwitchObserverImpl { 0xC2D0F };

// TrelvoActionComponent::DoAction treats both About IDs the same and opens the configure window on
// kTrelvoConfigActionID.
inline constexpr ActionID kTrelvoAboutActionID { 0xC2D00 };
inline constexpr ActionID kTrelvoSeparatorActionID { 0xC2D01 };
inline constexpr ActionID kTrelvoAboutMenuActionID { 0xC2D02 };
inline constexpr ActionID kTrelvoConfigActionID { 0xC2D03 };

inline constexpr RsrcID kTrelvoConfigDialogRsrcID = 250;
// Passed to the About alert as a PMString key.
inline constexpr const char* kTrelvoAboutBoxStringKey = "0xc2d00kTrelvoAboutBoxStringKey";
