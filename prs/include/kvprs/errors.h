// The result codes of KVPRS30: -(16000 + n), with n's texts in the library's
// string table (group n / 100 x 100, detail n). -300 and -500 keep their
// system-wide meaning.
#pragma once

#include <cstdint>

// Names the negative int16_t results that report failure, so a caller can test for a value below
// zero and then compare with a name for the cause. To get from a code to its text, take n = -code
// - 16000: -16711 gives 711, and 711 / 100 in whole numbers is 7, so the group is 700 and the
// detail 711. Sections follow subject rather than number and can mix groups, so a new code must be
// checked against the whole list.
inline constexpr int16_t kPrsErrorFirst = -16000;
// The codes are negative, so First is the larger number: a range test is code <= kPrsErrorFirst &&
// code >= kPrsErrorLast. The names below use only -16110 to -17530 of that range.
inline constexpr int16_t kPrsErrorLast = -17700;

// Lies outside the range above, as kPrsCancelled does, so the formula for n does not fit: -300
// would give -15700. Code that handles the range must test for these two separately.
inline constexpr int16_t kPrsEndOfData = -300;
inline constexpr int16_t kPrsCancelled = -500;

// Memory and resources.
inline constexpr int16_t kPrsErrRootNoMemory = -16110;
inline constexpr int16_t kPrsErrEngineLoad = -16111;
inline constexpr int16_t kPrsErrNoTempName = -16120;
inline constexpr int16_t kPrsErrDataAlloc = -16121;
inline constexpr int16_t kPrsErrNoMemory = -16130;
inline constexpr int16_t kPrsErrNotRegistered = -16131;
inline constexpr int16_t kPrsErrSubAlloc = -16140;
inline constexpr int16_t kPrsErrRunValueAlloc = -16141;
// Out of sequence: -16142 to -16144 follow it, and group 100 continues with -16146 to -16149 near
// the end of the list.
inline constexpr int16_t kPrsErrExtraAlloc = -16145;
inline constexpr int16_t kPrsErrDataGrow = -16142;
inline constexpr int16_t kPrsErrOpenNoMemory = -16143;
inline constexpr int16_t kPrsErrCreateNoMemory = -16144;

// Property access and values.
inline constexpr int16_t kPrsErrBadProperty = -16410;
inline constexpr int16_t kPrsErrValueType = -16411;
inline constexpr int16_t kPrsErrValueTypeOrSize = -16412;
inline constexpr int16_t kPrsErrUserBufferSize = -16413;
inline constexpr int16_t kPrsErrGetAlloc = -16414;
inline constexpr int16_t kPrsErrTimeStampBuffer = -16415;
inline constexpr int16_t kPrsErrPropertyNotFound = -16420;
inline constexpr int16_t kPrsErrGetNullBuffer = -16422;
inline constexpr int16_t kPrsErrRenameAtRun = -16423;
inline constexpr int16_t kPrsErrRenameInvalid = -16424;
inline constexpr int16_t kPrsErrRenameProperty = -16425;
inline constexpr int16_t kPrsErrRenameExists = -16426;
inline constexpr int16_t kPrsErrSetNullValue = -16428;
inline constexpr int16_t kPrsErrRunWrite = -16429;
inline constexpr int16_t kPrsErrFormatConversion = -16430;
inline constexpr int16_t kPrsErrSubType = -16431;
inline constexpr int16_t kPrsErrRunSlotMissing = -16433;
inline constexpr int16_t kPrsErrRunSlotType = -16434;
inline constexpr int16_t kPrsErrPropertyRange = -16440;
inline constexpr int16_t kPrsErrValuePresent = -16443;
inline constexpr int16_t kPrsErrLoadElement = -16444;
inline constexpr int16_t kPrsErrStoreElement = -16446;
// The section leaves group 400 here: n is 510 to 512 for these three codes, so their texts are in
// group 500.
inline constexpr int16_t kPrsErrFormatNeedsText = -16510;
inline constexpr int16_t kPrsErrFormatNeedsTimeStamp = -16511;
inline constexpr int16_t kPrsErrFormatUnknown = -16512;

// Conversion between values and text (group 700).
inline constexpr int16_t kPrsErrTextGroup6 = -16710;
// Names with Text use n from 710 to 718 and names with Read use 720 to 749, so the number alone
// shows which set a code belongs to.
inline constexpr int16_t kPrsErrTextType = -16711;
inline constexpr int16_t kPrsErrTextTime = -16713;
inline constexpr int16_t kPrsErrTextBoolFirst = -16715;
inline constexpr int16_t kPrsErrTextBoolSecond = -16717;
inline constexpr int16_t kPrsErrTextEnumValue = -16718;
inline constexpr int16_t kPrsErrReadTimeStamp = -16720;
inline constexpr int16_t kPrsErrReadBitMaskNumber = -16721;
inline constexpr int16_t kPrsErrReadMemberName = -16722;
inline constexpr int16_t kPrsErrReadTooFewItems = -16723;
inline constexpr int16_t kPrsErrReadDoubleRange = -16724;
inline constexpr int16_t kPrsErrReadDoubleTrailing = -16725;
inline constexpr int16_t kPrsErrReadTypeName = -16726;
inline constexpr int16_t kPrsErrReadEquals = -16727;
inline constexpr int16_t kPrsErrReadTypeGroup = -16728;
inline constexpr int16_t kPrsErrReadToken = -16729;
inline constexpr int16_t kPrsErrReadNoTarget = -16730;
inline constexpr int16_t kPrsErrReadBlobNoSize = -16731;
inline constexpr int16_t kPrsErrReadBlobSize = -16732;
inline constexpr int16_t kPrsErrReadBlobEmpty = -16733;
// n = 734 has no name in this list, so a table indexed by n must allow for holes.
inline constexpr int16_t kPrsErrReadBlobZero = -16735;
inline constexpr int16_t kPrsErrReadBlobX = -16736;
inline constexpr int16_t kPrsErrReadNameLength = -16737;
inline constexpr int16_t kPrsErrReadStructMember = -16738;
inline constexpr int16_t kPrsErrReadShort = -16739;
inline constexpr int16_t kPrsErrReadUShort = -16740;
inline constexpr int16_t kPrsErrReadUShortRange = -16741;
// Boolean reading has four codes, 742 to 745. A caller that treats a bad Boolean as one case must
// test for all of them.
inline constexpr int16_t kPrsErrReadBoolean = -16742;
inline constexpr int16_t kPrsErrReadBoolItem = -16743;
inline constexpr int16_t kPrsErrReadBoolOneItem = -16744;
inline constexpr int16_t kPrsErrReadBoolNoItems = -16745;
inline constexpr int16_t kPrsErrReadEnumNoItem = -16746;
inline constexpr int16_t kPrsErrReadEnumName = -16747;
inline constexpr int16_t kPrsErrReadLong = -16748;
inline constexpr int16_t kPrsErrReadULong = -16749;

// Record headers.
inline constexpr int16_t kPrsErrHeaderClass = -16910;
inline constexpr int16_t kPrsErrCheckClass = -16911;
inline constexpr int16_t kPrsErrCheckName = -16912;
inline constexpr int16_t kPrsErrCheckSignature = -16913;
inline constexpr int16_t kPrsErrCheckTrailer = -16914;
inline constexpr int16_t kPrsErrCheckRecordLength = -16915;
inline constexpr int16_t kPrsErrCheckBlockLength = -16916;
inline constexpr int16_t kPrsErrCheckValidity = -16917;
// Unlike the codes above it, which are in group 900, this one has n = 1510 and so belongs to group
// 1500, with kPrsErrBadSetName and kPrsErrBadObjectName.
inline constexpr int16_t kPrsErrHeaderName = -17510;

// Files (group 1400).
inline constexpr int16_t kPrsErrOpenFailed = -17420;
inline constexpr int16_t kPrsErrTempCreate = -17421;
inline constexpr int16_t kPrsErrCopyPrefix = -17423;
inline constexpr int16_t kPrsErrCopyWrite = -17424;
// Separate from kPrsErrShortWrite, -17427; a test for one of the two misses the other.
inline constexpr int16_t kPrsErrShortWriteAt = -17425;
inline constexpr int16_t kPrsErrWriteClosed = -17426;
inline constexpr int16_t kPrsErrShortWrite = -17427;
inline constexpr int16_t kPrsErrBadRead = -17428;
inline constexpr int16_t kPrsErrNothingRead = -17429;
inline constexpr int16_t kPrsErrShortWindow = -17430;
inline constexpr int16_t kPrsErrShortRead = -17431;
// The order steps back here from n = 1431 to 1410, and later jumps from 1419 to 1438. The group
// stays 1400 throughout, since 1410 / 100 and 1441 / 100 both give 14.
inline constexpr int16_t kPrsErrExportCreate = -17410;
inline constexpr int16_t kPrsErrCopyFirstFolder = -17411;
inline constexpr int16_t kPrsErrCopyFirstRecord = -17412;
inline constexpr int16_t kPrsErrSaveVersion = -17415;
inline constexpr int16_t kPrsErrSaveVersionMissing = -17416;
inline constexpr int16_t kPrsErrSaveVersionDelete = -17417;
inline constexpr int16_t kPrsErrSaveVersionRename = -17418;
inline constexpr int16_t kPrsErrSaveVersionMove = -17419;
inline constexpr int16_t kPrsErrHeaderNoOffset = -17438;
inline constexpr int16_t kPrsErrFlushClosed = -17439;
inline constexpr int16_t kPrsErrSeek = -17440;
inline constexpr int16_t kPrsErrAppendNotStarted = -17441;

// Object contents.
inline constexpr int16_t kPrsErrRecordLength = -17320;
// Group 1300 is shared with kPrsErrNotOpened and the extent codes, n = 1330 to 1335, further down.
inline constexpr int16_t kPrsErrAppendLength = -17323;

// Parameters of sets.
inline constexpr int16_t kPrsErrNoFileName = -16210;
inline constexpr int16_t kPrsErrSaveParameter = -16211;
inline constexpr int16_t kPrsErrSaveAsParameter = -16212;
inline constexpr int16_t kPrsErrExportParameter = -16213;
inline constexpr int16_t kPrsErrUnknownCommand = -16214;
// With n = 810 its text is in group 800, while the codes around it are in group 200.
inline constexpr int16_t kPrsErrNoProject = -16810;
// Has the same value as kPrsErrSaveAsParameter. The two names compare equal, so a result cannot
// tell them apart and one switch cannot have a case for both.
inline constexpr int16_t kPrsErrSaveNoName = -16212;

// Parameters and classes of objects.
inline constexpr int16_t kPrsErrEmptyName = -16221;
inline constexpr int16_t kPrsErrSecondProject = -16310;
inline constexpr int16_t kPrsErrFormInReportFolder = -16311;
inline constexpr int16_t kPrsErrBadParentClass = -16312;

// Bad handles and objects, one per export.
inline constexpr int16_t kPrsErrBadHandleBuild = -16610;
// No single value means a bad handle or object. To catch them together, test for -16610 to -16642,
// a range that no other section uses.
inline constexpr int16_t kPrsErrBadHandleClose = -16611;
inline constexpr int16_t kPrsErrBadHandleMakeExe = -16612;
inline constexpr int16_t kPrsErrBadHandleMenu = -16613;
inline constexpr int16_t kPrsErrBadHandleFree = -16615;
inline constexpr int16_t kPrsErrBadHandleNextClass = -16616;
inline constexpr int16_t kPrsErrBadHandleNextChild = -16617;
inline constexpr int16_t kPrsErrBadObjectCommit = -16618;
inline constexpr int16_t kPrsErrBadObjectClassDef = -16619;
inline constexpr int16_t kPrsErrBadObjectRollback = -16620;
inline constexpr int16_t kPrsErrBadObjectSetProperty = -16623;
inline constexpr int16_t kPrsErrBadObjectGetProperty = -16624;
inline constexpr int16_t kPrsErrBadObjectOpen = -16621;
inline constexpr int16_t kPrsErrBadObjectDeref = -16625;
inline constexpr int16_t kPrsErrBadObjectLocate = -16626;
inline constexpr int16_t kPrsErrBadObjectExLocate = -16627;
inline constexpr int16_t kPrsErrBadObjectClose = -16628;
inline constexpr int16_t kPrsErrBadObjectCreate = -16629;
inline constexpr int16_t kPrsErrBadObjectDelete = -16630;
inline constexpr int16_t kPrsErrBadObjectGet = -16632;
inline constexpr int16_t kPrsErrBadObjectFileOrder = -16633;
inline constexpr int16_t kPrsErrBadObjectEvents = -16636;
inline constexpr int16_t kPrsErrBadObjectMessage = -16637;
inline constexpr int16_t kPrsErrBadObjectParent = -16638;
// The numbers go back to fill holes left above: 622 here, then 631, 634 and 635. Between 610 and
// 642 only 614 has no name.
inline constexpr int16_t kPrsErrBadObjectEdit = -16622;
inline constexpr int16_t kPrsErrBadObjectFirstForm = -16631;
inline constexpr int16_t kPrsErrBadObjectLoadForm = -16634;
inline constexpr int16_t kPrsErrBadObjectUnloadForm = -16635;
inline constexpr int16_t kPrsErrBadObjectAnimate = -16639;
inline constexpr int16_t kPrsErrBadObjectMasterQuery = -16640;
inline constexpr int16_t kPrsErrBadObjectGetBitmap = -16641;
inline constexpr int16_t kPrsErrBadObjectReleaseBitmap = -16642;

// Names and paths.
inline constexpr int16_t kPrsErrNameIsProperty = -17110;
inline constexpr int16_t kPrsErrNameExists = -17111;
inline constexpr int16_t kPrsErrEmptyOrDeleted = -17112;
inline constexpr int16_t kPrsErrPathEmptyName = -17113;
inline constexpr int16_t kPrsErrNoParentPath = -17114;
inline constexpr int16_t kPrsErrIllegalName = -17115;
inline constexpr int16_t kPrsErrPathNotFound = -17116;
inline constexpr int16_t kPrsErrPathRead = -17117;
// Group 1200 starts here with n = 1210; the names above it are n = 1110 to 1117 in group 1100.
inline constexpr int16_t kPrsErrFolderNotFound = -17210;
inline constexpr int16_t kPrsErrStartUpEmpty = -17211;
inline constexpr int16_t kPrsErrStartUpNotFound = -17212;
inline constexpr int16_t kPrsErrSplashNotFound = -17213;
inline constexpr int16_t kPrsErrNothingToWrite = -17215;
inline constexpr int16_t kPrsErrCloseModified = -17220;
inline constexpr int16_t kPrsErrNoFormToLoad = -17221;
inline constexpr int16_t kPrsErrLoadSequence = -17222;
inline constexpr int16_t kPrsErrReleaseBitmapType = -17223;
inline constexpr int16_t kPrsErrCreateBitmapType = -17224;
inline constexpr int16_t kPrsErrReentered = -17225;
inline constexpr int16_t kPrsErrNoFormDialog = -17226;
// Resource data that does not fit.
inline constexpr int16_t kPrsErrExtentNegativeSave = -17331;
// Negative and Total exist both with Save in the name, 1331 and 1332, and without it, 1333 and
// 1335. Beyond, 1334, has no Save form.
inline constexpr int16_t kPrsErrExtentTotalSave = -17332;
inline constexpr int16_t kPrsErrExtentNegative = -17333;
inline constexpr int16_t kPrsErrExtentBeyond = -17334;
inline constexpr int16_t kPrsErrExtentTotal = -17335;
// By number, this and the next three codes belong to group 100 at the top of the list, not to the
// 1300 codes on either side.
inline constexpr int16_t kPrsErrClipboardNoMemory = -16146;
inline constexpr int16_t kPrsErrResourceFileNoMemory = -16147;
inline constexpr int16_t kPrsErrResourceSaveNoMemory = -16148;
inline constexpr int16_t kPrsErrBitmapNoMemory = -16149;
inline constexpr int16_t kPrsErrNotOpened = -17330;
inline constexpr int16_t kPrsErrBadSetName = -17520;
// The lowest code in the list, n = 1530; nothing between it and kPrsErrorLast has a name here.
inline constexpr int16_t kPrsErrBadObjectName = -17530;
