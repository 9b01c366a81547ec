#pragma once
// The printer colour model (CCM): the source RGB space, the viewing
// conditions and the printer, configured from the colour table module's
// tables and the caller's adjustment record, converting one colour at a time
// from RGB bytes or CIELAB floats to four printer device bytes.
//
// One process-wide model exists at a time: CMS_GetCCMInstance makes it on
// first use, the transform construction deletes it at the end of every build,
// and the destructor clears the process-wide pointer; the construction
// serialises its builds. Copies (MakeCopy) convert on other threads while
// the build runs.

#include <cstdint>
#include <memory>

#include "colour/cmm/ccm_adaptation.h"
#include "colour/cmm/ccm_gamut.h"
#include "colour/cmm/ccm_gamut_mapping.h"
#include "colour/cmm/ccm_params.h"
#include "colour/cmm/ccm_printer_model.h"
#include "colour/cmm/ccm_rom_tables.h"

class CMS_CCM : public CMS_CCM_RomTbls {
 public:
  CMS_CCM();
  ~CMS_CCM() override;

  // False on success, true on failure: the table module, the parameter
  // table, the Lab-grid table or the table of constants missing, or a working
  // record without the validity mark. A model that failed is not sampled.
  bool Configure(const CMS_CCMAdjustRecord* record, int kind, int tableMode, int resolutionClass, int tableKind,
                 int blackFlag, int blackMode, int depthClass);

  // The source RGB definition: the matrix (XYZ = M x RGB, rows X, Y, Z; with
  // `adapted` the primaries adapted to the mapping space, primary after
  // primary), and pointers to the model's gamma, gain and white.
  void GetRGBDefinition(float matrix[9], const float** gamma, const float** gain, const float** white,
                        bool adapted) const;
  void ConvertRGB(const uint8_t rgb[3], uint8_t out[4]);
  void ConvertLab(const float lab[3], uint8_t out[4]);

  const CMS_CCM_CCMParam& Params() const { return params; }

  // A model configured as this one was, with mapping parameters of its own
  // rather than the process-wide ones, to convert on another thread; null
  // when this one is not configured or the copy cannot be made. Make every
  // copy before any model converts: configuring sets the cone matrices that
  // all models read.
  std::unique_ptr<CMS_CCM> MakeCopy() const;

 private:
  explicit CMS_CCM(CMS_CCM_GmtMapBmmParam* ownParameters);

  // The arguments of the last successful configuration.
  struct Configuration {
    CMS_CCMAdjustRecord record;
    bool hasRecord;
    int kind, tableMode, resolutionClass, tableKind, blackFlag, blackMode, depthClass;
  };
  std::unique_ptr<Configuration> configuration_;

  // The end of both conversions: mapping space B back to XYZ, to the printer
  // white, the printer's Lab, its table and its special colours.
  void ToDevice(float ipt[3], int status, uint8_t out[4]);
  // The mapping's answer for a colour in the working space (0 without one).
  int MapGamut(float ipt[3]);

  CMS_CCM_CCMParam params;
  CMS_CCM_RGBGammaDefParam rgbDef;
  CMS_CCM_ViewAdaptParam view;
  CMS_CCM_PrintProf* printer = nullptr;
  std::unique_ptr<CMS_CCM_PrintProfMg> printers;
  CMS_CCM_GamutMappingColSpace spaceA, spaceB;
  CMS_CCM_RGBGamutDef rgbGamut;
  CMS_CCM_PrintGamutDef printGamut;
  std::unique_ptr<CMS_CCM_GmtMapBmmParam> bmmParam;  // the process-wide one, while the model lives
  CMS_CCM_GamutMapping_Bmm bmm;
  CMS_CCM_GamutMapping_ClippingConstHue clipConstHue;
  CMS_CCM_GamutMapping* mapping = nullptr;
  CMS_CCM_HueGamut rgbSlice;
  CMS_CCM_GamutMapping_LLScale llScale;
  int32_t neutralMode = -1;
};

// The process-wide model, made on first use; null when it cannot be made.
CMS_CCM* CMS_GetCCMInstance();
